#pragma once

#include "merge/base/Exceptions.h"

#include <QString>

#include <cstddef>
#include <cstring>
#include <vector>

// A failure to write a spill file: an EWriteError, as any refused write is,
// whose detail names the folder of the spill files and the system's reason
// ("No space left on device").
class ESpillWriteError : public EWriteError {
public:
    ESpillWriteError(const QString &folder, int errorNumber);
    // "Temporary folder: <folder>: <system text>"
    QString detail() const override;

private:
    QString m_folder;
};

// One unnamed file for the sorted runs of duplicate removal: made with
// O_TMPFILE in the folder, or, where its file system lacks that, under a name
// removed at once (listed for the signal handlers meanwhile). So it never
// outlives the process and never stands among the output's names. Written
// once from start to end, then read at any offset. Throws ESpillWriteError.
class SpillFile {
public:
    SpillFile(const QString &folder, std::size_t bufferBytes);
    ~SpillFile();
    SpillFile(const SpillFile &) = delete;
    SpillFile &operator=(const SpillFile &) = delete;

    void write(const void *data, std::size_t size)
    {
        if (m_buffer.size() - m_used < size)
            makeRoom(size);
        std::memcpy(m_buffer.data() + m_used, data, size);
        m_used += size;
    }
    // Writes what is buffered; returns the file's length.
    quint64 flush();
    quint64 size() const { return m_written + m_used; }
    // Reads up to size bytes at offset, of what was flushed; returns how many.
    std::size_t readAt(quint64 offset, void *dest, std::size_t size) const;

private:
    [[noreturn]] void fail(int errorNumber) const;
    void makeRoom(std::size_t size);

    QString m_folder;
    int m_fd = -1;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    quint64 m_written = 0;
};
