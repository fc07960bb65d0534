#pragma once

#include "merge/run/FileShape.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Reads the files of a merge in their order on a second thread, one file
// ahead of the caller, and runs a check on each there, so that reading and
// checking the next file overlap writing the last one. A file too big to be held twice at little
// cost is read only when asked for. Where no thread can be started, each file is read when asked
// for.
class FileReadAhead {
public:
    // What a file was when it was looked at: equal stamps, the same bytes.
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;    // -1: no regular file there
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;
        bool operator==(const Stamp &) const = default;
    };
    struct File {
        QByteArray bytes;
        FileShape shape = FileShape::Convert; // what the check said
        Stamp stamp;                          // taken before the bytes were read
    };
    // The stamp of what is at path now.
    static Stamp stampOf(const QString &path);
    // check must be safe to call from another thread.
    FileReadAhead(QStringList paths, std::function<FileShape(QByteArrayView)> check);
    ~FileReadAhead();
    FileReadAhead(const FileReadAhead &) = delete;
    FileReadAhead &operator=(const FileReadAhead &) = delete;

    // The next path's bytes and check, or nothing for a path that a merge
    // passes over (isFileToMerge). Throws what looking at or reading it threw
    // (EFOpenError, EOutOfMemory). The bytes may be shared while in use; a
    // buffer is read into again only once no copy of it is left.
    std::optional<File> next();
    // Bytes read so far of the file being read now; safe to ask from any
    // thread, to show how far a big file is while next() waits for it.
    qint64 bytesBeingRead() const { return m_bytesBeingRead.load(std::memory_order_relaxed); }

private:
    struct Outcome {
        std::optional<File> file;
        std::exception_ptr failure;
    };

    Outcome read(qsizetype index);
    void readFiles();

    const QStringList m_paths;
    const std::function<FileShape(QByteArrayView)> m_check;
    std::vector<QByteArray> m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Outcome> m_ready;
    qsizetype m_asked = 0; // files the caller has asked for
    qsizetype m_served = 0;
    bool m_stopping = false;
    std::atomic<qint64> m_bytesBeingRead{0};
    // Last, so that it starts when everything it uses exists.
    std::thread m_reader;
};
