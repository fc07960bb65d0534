#pragma once

#include "merge/disk/AtomicFile.h"
#include "merge/disk/OutputTarget.h"

#include <QByteArrayView>
#include <QDateTime>

#include <exception>

// How an entry's bytes lie in the archive; never compressed: deflating costs
// several times what writing the bytes costs, and a merge that took minutes
// instead of seconds would be worse than a bigger book.
enum class ZipMethod {
    // As they are (method 0), as a format asks of the entry that names it
    // (EPUB's mimetype).
    Stored,
    // In deflate's stored blocks (method 8 at level 0): five bytes more each
    // 64 KiB, but zlib copies them with memcpy, where minizip copies the
    // bytes of a stored entry one at a time, at several times the cost.
    Uncompressed,
};

// A ZIP archive written as it comes into an AtomicFile: the old file of that
// name stays until commit() has the complete archive take its place. Memory
// stays the same however big the archive grows: only the central directory
// (one record per entry) is kept.
class ZipOutput {
public:
    // Each entry is dated entryTime. EFCreateError as AtomicFile gives it.
    ZipOutput(const OutputTarget &target, const QDateTime &entryTime);
    // Without commit() the target stays as it was.
    ~ZipOutput();
    ZipOutput(const ZipOutput &) = delete;
    ZipOutput &operator=(const ZipOutput &) = delete;

    // A whole entry at once; name is ASCII, '/' between folders.
    void addEntry(const char *name, ZipMethod method, QByteArrayView bytes);
    // An entry written in pieces: beginEntry, write as often as needed,
    // endEntry. EWriteError when the file system refuses a write.
    void beginEntry(const char *name, ZipMethod method);
    void write(QByteArrayView bytes);
    // Returns the entry's CRC-32 as its local header holds it, which the
    // library fills in once the entry is complete (0 where it did not).
    quint32 endEntry();
    // Writes the central directory and replaces the target with the archive.
    void commit();

private:
    struct Callbacks;
    // Throws the failure a callback kept, else EWriteError when status is
    // not ZIP_OK.
    void check(int status);

    AtomicFile m_file;
    QDateTime m_entryTime;
    void *m_zip = nullptr;
    qint64 m_position = 0;   // where the archive writes next
    qint64 m_end = 0;        // bytes written so far
    qint64 m_entryStart = 0; // where the open entry's local header begins
    bool m_closingEntry = false;
    quint32 m_entryCrc = 0;
    // A failure of AtomicFile inside a callback: minizip is C and must not
    // be unwound through.
    std::exception_ptr m_failure;
    bool m_closed = false;    // zipClose has been called
    bool m_abandoned = false; // closed without commit: nothing more is written
};
