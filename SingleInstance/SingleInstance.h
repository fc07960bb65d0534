#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

// One window per user: the first start listens on a local socket of the
// user's own, and a later start hands its files to it there instead of
// opening a window of its own.
//
// A hand-over is one message: the line "txtmerge open", a line with each
// file's URL in its encoded form (so every byte of a name travels, line
// breaks included), and an empty line. The listener answers "ok" once it has
// them all.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // name: a socket path, or a name that Qt places in its temporary folder.
    explicit SingleInstance(QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // $TXTMERGE_INSTANCE_NAME when it is set (tests give each window a socket
    // of its own); otherwise "txtmerge-<uid>" in the user's runtime folder
    // ($XDG_RUNTIME_DIR), which only the user can enter.
    static QString nameForUser();

    // Hands files (perhaps none, to bring the window forward) to the
    // instance listening under the name. True once it has answered that it
    // has them; false at once when nothing listens, or after timeoutMs
    // without an answer. Blocks; needs no event loop.
    bool handOver(const QList<QUrl> &files, int timeoutMs = 5000);

    // Starts listening. A socket left behind by an instance that ended
    // without removing it is removed first. False when another instance
    // listens under the name, or the socket cannot be made.
    bool listen();

Q_SIGNALS:
    // A later start's files, in its order, as it sent them; emitted after the
    // answer went out.
    void filesHandedOver(const QList<QUrl> &files);

private:
    void takeConnection(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};
