#include "merge/book/ZipWriteBehind.h"

#include <cstddef>
#include <system_error>
#include <utility>

namespace {

// The writer may lag this far behind: a few pages' pieces.
constexpr qsizetype kMostQueued = qsizetype(8) << 20;
// Buffers kept for the next writes: as many as are queued at most, about.
constexpr std::size_t kMostSpare = 8;
// The writer is woken when this much is queued, or this many steps (pages
// with little text), not for every piece: each waking costs two switches
// between threads, a good part of the writer's time when pieces are small.
constexpr qsizetype kWakeBytes = qsizetype(2) << 20;
constexpr std::size_t kWakeSteps = 64;

} // namespace

ZipWriteBehind::ZipWriteBehind(const OutputTarget &target, const QDateTime &entryTime)
    : m_zip(target, entryTime)
{
    try {
        m_writer = std::thread([this]() { writeSteps(); });
    } catch (const std::system_error &) {
        // No thread to spare (a limit on threads or memory): write at once.
    }
}

ZipWriteBehind::~ZipWriteBehind()
{
    {
        std::lock_guard lock(m_mutex);
        // What is still queued is given up with the archive.
        m_steps.clear();
    }
    stopWriter();
}

void ZipWriteBehind::addEntry(const char *name, ZipMethod method, QByteArray bytes)
{
    beginEntry(name, method);
    write(std::move(bytes));
    endEntry();
}

void ZipWriteBehind::beginEntry(QByteArray name, ZipMethod method)
{
    queue({StepKind::Begin, std::move(name), method});
}

void ZipWriteBehind::write(QByteArray bytes)
{
    if (!bytes.isEmpty())
        queue({StepKind::Bytes, std::move(bytes)});
}

void ZipWriteBehind::endEntry()
{
    queue({StepKind::End, {}});
}

QByteArray ZipWriteBehind::spareBuffer()
{
    std::lock_guard lock(m_mutex);
    if (m_spare.empty())
        return {};
    QByteArray buffer = std::move(m_spare.back());
    m_spare.pop_back();
    return buffer;
}

QList<quint32> ZipWriteBehind::entryCrcs()
{
    waitUntilWritten();
    std::lock_guard lock(m_mutex);
    return m_crcs;
}

void ZipWriteBehind::commit()
{
    waitUntilWritten();
    stopWriter();
    m_zip.commit();
}

void ZipWriteBehind::queue(Step step)
{
    if (!m_writer.joinable()) {
        doStep(step);
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        const auto hasRoom = [&]() {
            return m_failure || m_queuedBytes == 0
                   || m_queuedBytes + step.bytes.size() <= kMostQueued;
        };
        if (!hasRoom()) {
            // Whatever is queued, the writer must make room now.
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, hasRoom);
            --m_waiting;
        }
        if (!m_failure) {
            m_queuedBytes += step.bytes.size();
            m_steps.push_back(std::move(step));
        }
        if (!m_writerWaiting || !enoughToWake()) {
            throwIfFailedLocked();
            return;
        }
    }
    m_changed.notify_all();
    throwIfFailed();
}

void ZipWriteBehind::doStep(Step &step)
{
    switch (step.kind) {
    case StepKind::Begin:
        m_zip.beginEntry(step.bytes.constData(), step.method);
        break;
    case StepKind::Bytes:
        m_zip.write(step.bytes);
        break;
    case StepKind::End: {
        const quint32 crc = m_zip.endEntry();
        std::lock_guard lock(m_mutex);
        m_crcs.append(crc);
        break;
    }
    }
}

void ZipWriteBehind::writeSteps()
{
    for (;;) {
        Step step;
        {
            std::unique_lock lock(m_mutex);
            // Once woken, the writer writes all that is queued.
            if (m_steps.empty()) {
                m_writerWaiting = true;
                m_changed.wait(lock, [&]() { return enoughToWake() || m_stopping; });
                m_writerWaiting = false;
            }
            if (m_steps.empty())
                return;
            step = std::move(m_steps.front());
            m_steps.pop_front();
            m_busy = true;
        }
        std::exception_ptr failure;
        try {
            doStep(step);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            m_queuedBytes -= step.bytes.size();
            m_busy = false;
            if (failure) {
                m_failure = failure;
                // Nothing after a failed step is written.
                m_steps.clear();
                m_queuedBytes = 0;
            }
            if (step.kind == StepKind::Bytes && m_spare.size() < kMostSpare) {
                step.bytes.resize(0);
                m_spare.push_back(std::move(step.bytes));
            }
        }
        m_changed.notify_all();
    }
}

void ZipWriteBehind::waitUntilWritten()
{
    if (m_writer.joinable()) {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [&]() { return m_failure || (m_steps.empty() && !m_busy); });
        --m_waiting;
    }
    throwIfFailed();
}

void ZipWriteBehind::stopWriter()
{
    if (!m_writer.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

bool ZipWriteBehind::enoughToWake() const
{
    return !m_steps.empty()
           && (m_waiting > 0 || m_queuedBytes >= kWakeBytes || m_steps.size() >= kWakeSteps);
}

void ZipWriteBehind::throwIfFailedLocked() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void ZipWriteBehind::throwIfFailed()
{
    std::exception_ptr failure;
    {
        std::lock_guard lock(m_mutex);
        failure = m_failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}
