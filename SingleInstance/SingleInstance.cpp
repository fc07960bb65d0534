#include "SingleInstance/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray Greeting = QByteArrayLiteral("txtmerge open\n");
const QByteArray Answer = QByteArrayLiteral("ok\n");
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

} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::nameForUser()
{
    const QString forced = qEnvironmentVariable("TXTMERGE_INSTANCE_NAME");
    if (!forced.isEmpty())
        return forced;
    const QString name = QStringLiteral("txtmerge-") + QString::number(::geteuid());
    // Qt makes sure the folder is the user's own and closed to others, or
    // gives none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

bool SingleInstance::handOver(const QList<QUrl> &files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // Our files' names go only to a listener of our own: without a runtime
    // folder the socket lies in the shared temporary folder, where another
    // user could have made one of the name first.
    if (!socket.waitForConnected(timeoutMs) || !peerIsThisUser(&socket))
        return false;
    QByteArray message = Greeting;
    for (const QUrl &file : files) {
        if (file.isValid() && !file.isEmpty())
            message += file.toEncoded() + '\n';
    }
    message += '\n';
    socket.write(message);
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
    }
    return answer == Answer;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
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
    probe.connectToServer(m_name);
    if (probe.waitForConnected(1000))
        return false;
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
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
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
        *received += socket->readAll();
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
        const QList<QUrl> files = filesOf(*received);
        received->clear();
        socket->write(Answer);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT filesHandedOver(files);
    });
}
