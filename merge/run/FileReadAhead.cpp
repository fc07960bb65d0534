#include "merge/run/FileReadAhead.h"

#include "merge/base/OutOfMemory.h"
#include "merge/disk/FileReading.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>

namespace {

// A file from this size on is mapped instead of read when in place: below
// it, reading costs less than making and dropping the mapping, and a write
// of bytes at hand less than a copy by the kernel.
constexpr qint64 kLeastMapped = qint64(64) << 10;

} // namespace

FileReadAhead::FileReadAhead(QList<FileRow> rows, Plan plan, bool inPlace, qint64 mostWhole)
    : m_rows(std::move(rows))
    , m_plan(std::move(plan))
    , m_inPlace(inPlace)
    , m_mostWhole(mostWhole)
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
            m_reading.restart();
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
    // Two buffers that nobody shares any more; the fence orders our writes
    // into them after the reads of the thread that let go of them last.
    QByteArray *free[2] = {nullptr, nullptr};
    try {
        for (QByteArray *&buffer : free) {
            for (QByteArray &candidate : m_buffers) {
                if (candidate.isDetached() && &candidate != free[0]) {
                    buffer = &candidate;
                    break;
                }
            }
            if (!buffer)
                buffer = &m_buffers.emplace_back();
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        const QString path = m_rows[index].path();
        FileStamp stamp;
        if (!isFileToMerge(path, &stamp))
            return outcome;
        outcome.file = planned(path, stamp, *free[0], *free[1]);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

FileReadAhead::File FileReadAhead::planned(const QString &path, const FileStamp &stamp,
                                           QByteArray &bytes, QByteArray &written)
{
    m_reading.restart();
    auto input = std::make_shared<InputFile>(path);
    // Not mapped either: a mapping read through counts in full in the
    // process's memory.
    if (input->size() > m_mostWhole)
        return {path, {}, FileShape::Convert, input->size(), {}, 0, 0, stamp, true};
    QByteArrayView view;
    if (m_inPlace && input->size() >= kLeastMapped)
        view = input->map();
    const bool mapped = !view.isEmpty();
    if (!mapped) {
        input->read(bytes, &m_reading);
        view = bytes;
    }
    const FilePlan plan = m_plan(view, written);
    const qint64 size = view.size();
    if (plan.shape == FileShape::Written)
        return {path, written, plan.shape, size, {}, 0, 0, stamp};
    if (!mapped)
        return {path, bytes, plan.shape, size, {}, 0, 0, stamp};
    if (plan.shape == FileShape::AsIs) {
        const qint64 start = plan.body.data() - view.data();
        input->unmap();
        return {path, {}, plan.shape, size, input, start, plan.body.size(), stamp};
    }
    // To be converted: the bytes are needed after all.
    translateOutOfMemory([&]() {
        bytes.resize(view.size());
        std::memcpy(bytes.data(), view.data(), std::size_t(view.size()));
    });
    return {path, bytes, plan.shape, size, {}, 0, 0, stamp};
}

void FileReadAhead::readFiles()
{
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        // Only to know whether to wait; read() looks again when it is the
        // file's turn, as a merge without read-ahead would.
        qint64 size = 0;
        const bool big = isRegularFile(m_rows[index].path(), &size)
                         && size > std::min(m_mostWhole, kMostReadAhead);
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
