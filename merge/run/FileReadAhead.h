#pragma once

#include "merge/run/FileShape.h"
#include "merge/text/InputFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Reads the files of a merge in their order on a second thread, one file
// ahead of the caller, and plans each there, so that reading and checking the
// next file overlap writing the last one. A file too big to be held twice at
// little cost is read only when asked for. Where no thread can be started,
// each file is read when asked for.
class FileReadAhead {
public:
    struct File {
        QByteArray bytes;
        FileShape shape = FileShape::Convert; // what the plan said
        qint64 size = 0;                      // of the file, as read
        // For AsIs without bytes: the lines' bytes are these of source.
        std::shared_ptr<const InputFile> source = {};
        qint64 copyStart = 0;
        qint64 copyLength = 0;
    };
    // plan gets all bytes of a file and a buffer for the bytes it writes
    // (FileShape::Written), which no one else shares; it must be safe to
    // call from another thread.
    // With inPlace, a file that is not small is looked at where it lies
    // (mapped), and not read into memory when its lines are its own bytes:
    // it comes with source set, to be copied from the file. That pays only
    // where the copy is the kernel's; elsewhere mapping costs more than
    // reading.
    using Plan = std::function<FilePlan(QByteArrayView file, QByteArray &written)>;
    FileReadAhead(QStringList paths, Plan plan, bool inPlace = false);
    ~FileReadAhead();
    FileReadAhead(const FileReadAhead &) = delete;
    FileReadAhead &operator=(const FileReadAhead &) = delete;

    // The next path's bytes and check, or nothing for a path that a merge
    // passes over (isFileToMerge). Throws what looking at or reading it threw
    // (EFOpenError, EOutOfMemory). The bytes may be shared while in use; a
    // buffer is read into again only once no copy of it is left.
    std::optional<File> next();

private:
    struct Outcome {
        std::optional<File> file;
        std::exception_ptr failure;
    };

    Outcome read(qsizetype index);
    File planned(const QString &path, QByteArray &bytes, QByteArray &written) const;
    void readFiles();

    const QStringList m_paths;
    const Plan m_plan;
    const bool m_inPlace;
    std::deque<QByteArray> m_buffers; // where they stay when more are added
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Outcome> m_ready;
    qsizetype m_asked = 0; // files the caller has asked for
    qsizetype m_served = 0;
    bool m_stopping = false;
    // Last, so that it starts when everything it uses exists.
    std::thread m_reader;
};
