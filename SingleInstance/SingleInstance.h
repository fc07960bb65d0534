#pragma once

#include "SingleInstance/InstancePlace.h"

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
// them all, and takes them only when the sender, still waiting, confirms
// with "take": files a sender gave up on open in its own window, never in
// both.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // How a hand-over ended.
    enum class HandOver {
        Taken,      // the open window has the files
        NoListener, // nothing of ours listens: no window is open
        GaveUp,     // a window of ours did not answer in time; it takes nothing
    };

    explicit SingleInstance(InstancePlace place, QObject *parent = nullptr);
    // A socket's path (or a name Qt places in its temporary folder).
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands files (perhaps none, to bring the window forward) to the
    // instance listening at the place. NoListener at once when nothing of
    // ours listens there (a listener of another user gets nothing), GaveUp
    // after timeoutMs without an answer. Blocks; needs no event loop.
    HandOver handOver(const QList<QUrl> &files, int timeoutMs = 5000);

    // Starts listening. A socket left behind by an instance that ended
    // without removing it is removed first; anything else at the socket's
    // path is left alone. False when another instance listens there, or
    // the socket cannot be made.
    bool listen();

Q_SIGNALS:
    // A later start's files, in its order, as it sent them; emitted once it
    // confirmed the hand-over.
    void filesHandedOver(const QList<QUrl> &files);

private:
    void takeConnection(QLocalSocket *socket);

    InstancePlace m_place;
    QLocalServer *m_server = nullptr;
};
