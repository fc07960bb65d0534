#include "SingleInstance/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Greeting = QByteArrayLiteral("txtmerge open\n");
const QByteArray Answer = QByteArrayLiteral("ok\n");
const QByteArray Confirmation = QByteArrayLiteral("take\n");
// How long a start waits to be let in by a listener: ours lets it in at once.
constexpr int ConnectMs = 1000;
// Far more than the paths of any selection a file manager can hand over; a
// peer that sends more is not a later start of ours.
constexpr qsizetype MessageLimit = 64 * 1024 * 1024;

// Whether the other end runs as our user. The listener's socket is closed to
// others by its mode already; this also refuses a peer of another user that
// reaches it some other way (root, for one).
bool peerIsThisUser(const QLocalSocket *socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
}

// The URLs of a whole message, which ends in an empty line.
QList<QUrl> filesOf(QByteArrayView message)
{
    QList<QUrl> files;
    message = message.sliced(Greeting.size());
    while (message.size() > 1) {
        const qsizetype end = message.indexOf('\n');
        files.append(QUrl::fromEncoded(message.first(end).toByteArray(), QUrl::StrictMode));
        message = message.sliced(end + 1);
    }
    return files;
}

QLocalServer::SocketOptions serverOptions(const InstancePlace &place)
{
    // The socket's mode closes it to others; in the abstract namespace,
    // which has no modes, the peer check alone does.
    return place.abstractNamespace ? QLocalServer::AbstractNamespaceOption
                                   : QLocalServer::UserAccessOption;
}

QLocalSocket::SocketOptions clientOptions(const InstancePlace &place)
{
    return place.abstractNamespace ? QLocalSocket::AbstractNamespaceOption
                                   : QLocalSocket::NoOptions;
}

} // namespace

SingleInstance::SingleInstance(InstancePlace place, QObject *parent)
    : QObject(parent)
    , m_place(std::move(place))
{
}

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : SingleInstance(InstancePlace{name, false}, parent)
{
}

SingleInstance::~SingleInstance() = default;

SingleInstance::HandOver SingleInstance::handOver(const QList<QUrl> &files, int timeoutMs)
{
    QLocalSocket socket;
    socket.setSocketOptions(clientOptions(m_place));
    socket.connectToServer(m_place.name);
    // Our files' names go only to a listener of our own. Ours takes the
    // connection at once even while its window is busy (the system queues
    // it); only a full queue, which another user's listener may keep full,
    // makes a connection wait, and we do not wait long for that.
    if (!socket.waitForConnected(ConnectMs) || !peerIsThisUser(&socket))
        return HandOver::NoListener;
    QByteArray message = Greeting;
    for (const QUrl &file : files) {
        if (file.isValid() && !file.isEmpty())
            message += file.toEncoded() + '\n';
    }
    message += '\n';
    socket.write(message);
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return socket.state() == QLocalSocket::ConnectedState ? HandOver::GaveUp
                                                                  : HandOver::NoListener;
        answer += socket.readAll();
    }
    if (answer != Answer)
        return HandOver::NoListener;
    socket.write(Confirmation);
    if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), ConnectMs))))
        return HandOver::GaveUp;
    return HandOver::Taken;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(serverOptions(m_place));
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server->nextPendingConnection())
                takeConnection(socket);
        });
    }
    if (m_server->isListening())
        return true;
    // Asked first: with the socket closed to others, Qt makes it elsewhere
    // and renames it into place, over any socket of that name. Someone
    // answering means a window is open; a socket nobody answers on was left
    // by one that crashed.
    QLocalSocket probe;
    probe.setSocketOptions(clientOptions(m_place));
    probe.connectToServer(m_place.name);
    if (probe.waitForConnected(ConnectMs))
        return false;
    if (!m_place.abstractNamespace) {
        // A file of another kind at the path is not ours to remove, nor to
        // replace by the rename.
        struct stat entry {};
        const QByteArray path = QFile::encodeName(m_place.name);
        if (::lstat(path.constData(), &entry) == 0) {
            if (!S_ISSOCK(entry.st_mode))
                return false;
            QLocalServer::removeServer(m_place.name);
        }
    }
    return m_server->listen(m_place.name);
}

void SingleInstance::takeConnection(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto received = std::make_shared<QByteArray>();
    // The files of a whole message, held until the sender confirms.
    auto offered = std::make_shared<std::optional<QList<QUrl>>>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received, offered] {
        *received += socket->readAll();
        if (*offered) {
            if (received->size() < Confirmation.size())
                return;
            if (*received == Confirmation) {
                const QList<QUrl> files = **offered;
                offered->reset();
                socket->disconnectFromServer();
                Q_EMIT filesHandedOver(files);
                return;
            }
            socket->abort();
            return;
        }
        const bool greeted =
            received->startsWith(Greeting)
            || (received->size() < Greeting.size() && Greeting.startsWith(*received));
        if (!greeted || received->size() > MessageLimit) {
            socket->abort();
            return;
        }
        // No line of a message is empty but its last.
        if (!received->endsWith("\n\n"))
            return;
        *offered = filesOf(*received);
        received->clear();
        socket->write(Answer);
        socket->flush();
    });
}
