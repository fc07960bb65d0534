#include "merge/run/FileReadAhead.h"

#include "merge/text/FilePath.h"
#include "merge/text/FileReading.h"
#include "merge/text/LineList.h"

#include <atomic>
#include <sys/stat.h>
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
        // What was read of the last file no longer counts.
        if (!m_ready.has_value())
            m_bytesBeingRead.store(0, std::memory_order_relaxed);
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
        const Stamp stamp = stampOf(m_paths[index]);
        m_bytesBeingRead.store(0, std::memory_order_relaxed);
        readFileBytes(m_paths[index], *free, &m_bytesBeingRead);
        const FileShape shape = m_check(*free);
        outcome.file = File{*free, shape, stamp};
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

FileReadAhead::Stamp FileReadAhead::stampOf(const QString &path)
{
    struct stat info {};
    const QByteArray name = pathBytes(path);
    if (name.contains('\0') || ::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const auto nanoseconds = [](const timespec &time) {
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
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
