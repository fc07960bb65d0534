#pragma once

#include <QByteArray>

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
