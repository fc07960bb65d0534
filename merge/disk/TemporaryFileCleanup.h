#pragma once

#include <QByteArray>

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

// A named temporary file lives beside the output while a merge writes it.
// Signals that end the program (interrupt, terminate, hang-up, quit, broken
// pipe) would leave it behind, gigabytes of it: once the handlers are
// installed, such a signal removes every registered name and then ends the
// program as the signal would have.

// Installs the handlers, leaving alone a signal that the program was started
// with ignored (nohup), and makes a file-size limit a refused write (EFBIG)
// instead of a silent death. For a program's main, never for a library.
void installTemporaryFileCleanup();

// Keeps one name (a path) on the list of files removed by those signals,
// from hold() until release() or its end. Where the list is full, the name is
// simply not kept.
class RegisteredTemporary {
public:
    RegisteredTemporary() = default;
    ~RegisteredTemporary();
    RegisteredTemporary(const RegisteredTemporary &) = delete;
    RegisteredTemporary &operator=(const RegisteredTemporary &) = delete;

    // Before the file is made, so that no instant leaves it unlisted.
    void hold(const QByteArray &name);
    // Once the file was removed or renamed.
    void release();

private:
    int m_slot = -1;
};

// While one lives, the first interrupt (SIGINT, Ctrl+C) asks its stop source
// to stop instead of ending the program, so that a run ends at its next
// checkpoint and cleans up after itself; a second interrupt ends the program
// at once, as without one. Only with the handlers of
// installTemporaryFileCleanup(), and one at a time.
class InterruptStop {
public:
    // heard runs on a thread of its own once the stop was asked for (to tell
    // the user that the interrupt was heard).
    explicit InterruptStop(std::function<void()> heard = {});
    ~InterruptStop();
    InterruptStop(const InterruptStop &) = delete;
    InterruptStop &operator=(const InterruptStop &) = delete;

    std::stop_token token() const { return m_source.get_token(); }
    bool interrupted() const { return m_source.stop_requested(); }

private:
    std::stop_source m_source;
    std::function<void()> m_heard;
    std::atomic<bool> m_ending{false};
    // Last, so that it starts when everything it uses exists.
    std::thread m_watcher;
};
