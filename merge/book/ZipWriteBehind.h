#pragma once

#include "merge/book/ZipOutput.h"
#include "merge/disk/OutputTarget.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// A ZipOutput written on a second thread. minizip sums and copies every byte
// it stores, one at a time, which costs about as much as making the bytes:
// on a thread of its own that overlaps making the next ones. The calls are
// those of ZipOutput, with the bytes handed over instead of copied; a
// failure is thrown (as ZipOutput throws it) by a later call. Where no thread
// can be started, each call is done at once.
class ZipWriteBehind {
public:
    // EFCreateError as ZipOutput gives it.
    ZipWriteBehind(const OutputTarget &target, const QDateTime &entryTime);
    // Without commit() the target stays as it was.
    ~ZipWriteBehind();
    ZipWriteBehind(const ZipWriteBehind &) = delete;
    ZipWriteBehind &operator=(const ZipWriteBehind &) = delete;

    void addEntry(const char *name, ZipMethod method, QByteArray bytes);
    void beginEntry(QByteArray name, ZipMethod method);
    void write(QByteArray bytes);
    void endEntry();
    // A buffer that a write gave back, emptied, its room kept; or a new one.
    QByteArray spareBuffer();
    // Waits for every entry; their CRC-32s in the order they were added.
    QList<quint32> entryCrcs();
    // Writes the central directory and replaces the target with the archive.
    void commit();

private:
    enum class StepKind { Begin, Bytes, End };
    struct Step {
        StepKind kind;
        QByteArray bytes; // the entry's name for Begin
        ZipMethod method = ZipMethod::Stored;
    };

    void queue(Step step);
    void doStep(Step &step);
    void writeSteps();
    void waitUntilWritten();
    void stopWriter();
    void throwIfFailed();
    // With m_mutex held.
    void throwIfFailedLocked() const;
    // With m_mutex held: whether the queue is worth waking the writer for.
    bool enoughToWake() const;

    ZipOutput m_zip;
    QList<quint32> m_crcs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_steps;
    std::vector<QByteArray> m_spare;
    qsizetype m_queuedBytes = 0;
    bool m_busy = false; // the writer is doing a step
    bool m_writerWaiting = false;
    int m_waiting = 0; // callers waiting for the writer: for room, or for all written
    std::exception_ptr m_failure;
    bool m_stopping = false;
    // Last, so that it starts when everything it uses exists.
    std::thread m_writer;
};
