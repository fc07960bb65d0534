#pragma once

#include "merge/disk/AtomicFile.h"
#include "merge/disk/InputFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// An AtomicFile written on a second thread, so that reading and checking the
// next input overlaps writing the last one. A write the file system refuses
// is reported (EWriteError) by a later write or by commit(). Where no thread
// can be started, the writes happen at once, as with AtomicFile.
class WriteBehindFile {
public:
    // EFCreateError as for AtomicFile.
    explicit WriteBehindFile(const OutputTarget &target);
    // Without commit() the temporary file is removed, the target untouched.
    ~WriteBehindFile();
    WriteBehindFile(const WriteBehindFile &) = delete;
    WriteBehindFile &operator=(const WriteBehindFile &) = delete;

    // Copies bytes; they may be reused at once.
    void write(QByteArrayView bytes);
    // Writes slice, which lies inside owner, without copying it; owner is
    // kept (shared) until then.
    void write(const QByteArray &owner, QByteArrayView slice);
    // Writes length bytes of source from offset on, copied by the kernel
    // (AtomicFile::copyFrom); source is kept open until then.
    void copyFrom(std::shared_ptr<const InputFile> source, qint64 offset, qint64 length);
    // Whether copyFrom is a copy by the kernel, which costs little.
    bool copiesInKernel() const { return m_file.copiesInKernel(); }
    // Waits for every write, then replaces the target.
    void commit();

private:
    struct Block {
        QByteArray owner;
        QByteArrayView slice;
        bool reusable = false;
        // Instead of a slice, a part of a file to copy.
        std::shared_ptr<const InputFile> source = {};
        qint64 offset = 0;
        qint64 length = 0;

        qint64 size() const { return source ? length : slice.size(); }
    };

    void queue(Block block);
    void sendCurrent();
    void writeBlocks();
    void stopWriter(bool discard);
    void throwIfFailed();

    AtomicFile m_file;
    QByteArray m_current; // a whole block, of which m_used bytes are written
    qsizetype m_used = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block> m_blocks;
    std::vector<QByteArray> m_spare;
    qsizetype m_queuedBytes = 0;
    std::exception_ptr m_failure;
    bool m_stopping = false;
    bool m_discarding = false;
    // Last, so that it starts when everything it uses exists.
    std::thread m_writer;
};
