#include "merge/run/FileReadAhead.h"

#include "merge/text/FileReading.h"
#include "merge/text/LineList.h"

#include <atomic>
#include <system_error>

namespace {

// A file up to this size is read before it is asked for.
constexpr qint64 kMostReadAhead = qint64(16) << 20;

} // namespace

FileReadAhead::FileReadAhead(QStringList paths, std::function<FileShape(QByteArrayView)> check)
    : m_paths(std::move(paths))
    , m_check(std::move(check))
{
    try {
        m_reader = std::thread([this]() { readFiles(); });
    } catch (const std::system_error &) {
        // No thread to spare: each file is read when asked for.
    }
}

FileReadAhead::~FileReadAhead()
{
    if (!m_reader.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_reader.join();
}

std::optional<FileReadAhead::File> FileReadAhead::next()
{
    Outcome outcome;
    if (m_reader.joinable()) {
        std::unique_lock lock(m_mutex);
        ++m_asked;
        m_changed.notify_all();
        m_changed.wait(lock, [this]() { return m_ready.has_value(); });
        outcome = std::move(*m_ready);
        m_ready.reset();
        ++m_served;
        lock.unlock();
        m_changed.notify_all();
    } else {
        outcome = read(m_served++);
    }
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    return std::move(outcome.file);
}

FileReadAhead::Outcome FileReadAhead::read(qsizetype index)
{
    Outcome outcome;
    // A buffer that nobody shares any more; the fence orders our writes into
    // it after the reads of the thread that let go of it last.
    QByteArray *free = nullptr;
    for (QByteArray &buffer : m_buffers) {
        if (buffer.isDetached()) {
            free = &buffer;
            break;
        }
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    try {
        if (!isFileToMerge(m_paths[index]))
            return outcome;
        if (!free)
            free = &m_buffers.emplace_back();
        readFileBytes(m_paths[index], *free);
        const FileShape shape = m_check(*free);
        outcome.file = File{*free, shape};
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

void FileReadAhead::readFiles()
{
    for (qsizetype index = 0; index < m_paths.size(); ++index) {
        // Only to know whether to wait; read() looks again when it is the
        // file's turn, as a merge without read-ahead would.
        qint64 size = 0;
        const bool big = isRegularFile(m_paths[index], &size) && size > kMostReadAhead;
        {
            std::unique_lock lock(m_mutex);
            // One file ready at a time; a big one only once it is asked for,
            // when the caller has let go of the last.
            m_changed.wait(lock, [&]() {
                return m_stopping || (!m_ready.has_value() && (!big || m_asked > index));
            });
            if (m_stopping)
                return;
        }
        Outcome outcome = read(index);
        {
            std::lock_guard lock(m_mutex);
            m_ready = std::move(outcome);
        }
        m_changed.notify_all();
    }
}
