#pragma once

#include "merge/base/PhaseWatch.h"
#include "merge/disk/FileReading.h"
#include "merge/disk/InputFile.h"
#include "merge/files/FileRow.h"
#include "merge/run/FileShape.h"

#include <QByteArray>
#include <QList>
#include <QString>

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
// little cost is not read here at all: its turn reads it a piece at a time.
// Where no thread can be started, each file is read when asked for.
class FileReadAhead {
public:
    struct File {
        QString path;
        QByteArray bytes;
        FileShape shape = FileShape::Convert; // what the plan said
        qint64 size = 0;                      // of the file, as read
        // For AsIs without bytes: the lines' bytes are these of source.
        std::shared_ptr<const InputFile> source = {};
        qint64 copyStart = 0;
        qint64 copyLength = 0;
        FileStamp stamp = {}; // taken before the bytes were read
        // Too big to be held: nothing was read, and its turn reads it a
        // piece at a time (StreamedOutput::append).
        bool inPieces = false;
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
    // The rows are shared, not copied, and each path is built when its file
    // is read: a list of a million files is not held twice. A file bigger
    // than mostWhole is neither read nor planned but left to be read in
    // pieces, so that memory stays flat whatever a file's size.
    FileReadAhead(QList<FileRow> rows, Plan plan, bool inPlace = false,
                  qint64 mostWhole = kMostReadAhead);

    // A file up to this size is read before it is asked for, and read whole.
    static constexpr qint64 kMostReadAhead = qint64(16) << 20;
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
    qint64 bytesBeingRead() const { return qint64(m_reading.done()); }

private:
    struct Outcome {
        std::optional<File> file;
        std::exception_ptr failure;
    };

    Outcome read(qsizetype index);
    File planned(const QString &path, const FileStamp &stamp, QByteArray &bytes,
                 QByteArray &written);
    void readFiles();

    const QList<FileRow> m_rows;
    const Plan m_plan;
    const bool m_inPlace;
    const qint64 m_mostWhole;
    std::deque<QByteArray> m_buffers; // where they stay when more are added
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Outcome> m_ready;
    qsizetype m_asked = 0; // files the caller has asked for
    qsizetype m_served = 0;
    bool m_stopping = false;
    PhaseWatch m_reading; // the bytes read of the file being read
    // Last, so that it starts when everything it uses exists.
    std::thread m_reader;
};
