#include "merge/run/WriteBehindFile.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace {

// Small writes are gathered into blocks of this size.
constexpr qsizetype kBlockSize = qsizetype(1) << 20;
// The writer may lag this far behind. A bigger slice waits until the writer
// has nothing else, so that at most two big inputs are held at once: the one
// being written and the one being read.
constexpr qsizetype kMostQueued = qsizetype(16) << 20;

} // namespace

WriteBehindFile::WriteBehindFile(const OutputTarget &target)
    : m_file(target)
{
    // Made at their size: resize() would give each block twice the room.
    m_current = QByteArray(kBlockSize, Qt::Uninitialized);
    try {
        m_writer = std::thread([this]() { writeBlocks(); });
    } catch (const std::system_error &) {
        // No thread to spare (a limit on threads or memory): write at once.
    }
}

WriteBehindFile::~WriteBehindFile()
{
    stopWriter(true);
}

void WriteBehindFile::write(QByteArrayView bytes)
{
    if (!m_writer.joinable()) {
        m_file.write(bytes);
        return;
    }
    // Most pieces are short lines: a plain copy, no growing array.
    while (!bytes.isEmpty()) {
        const qsizetype taken = std::min(kBlockSize - m_used, bytes.size());
        std::memcpy(m_current.data() + m_used, bytes.data(), std::size_t(taken));
        m_used += taken;
        bytes = bytes.sliced(taken);
        if (m_used == kBlockSize)
            sendCurrent();
    }
}

void WriteBehindFile::write(const QByteArray &owner, QByteArrayView slice)
{
    if (!m_writer.joinable()) {
        m_file.write(slice);
        return;
    }
    if (slice.isEmpty())
        return;
    sendCurrent();
    queue({owner, slice, false});
}

void WriteBehindFile::copyFrom(std::shared_ptr<const InputFile> source, qint64 offset,
                               qint64 length)
{
    if (!m_writer.joinable()) {
        m_file.copyFrom(source->descriptor(), offset, length, source->path());
        return;
    }
    if (length == 0)
        return;
    sendCurrent();
    // A copy counts as what it copies, so that the writer lags no further
    // behind, and no more files are held open, than with bytes.
    queue({{}, {}, false, std::move(source), offset, length});
}

void WriteBehindFile::commit()
{
    if (m_writer.joinable()) {
        sendCurrent();
        stopWriter(false);
        throwIfFailed();
    }
    m_file.commit();
}

void WriteBehindFile::sendCurrent()
{
    if (m_used == 0)
        return;
    QByteArray next;
    {
        std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            next = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    if (next.size() != kBlockSize)
        next = QByteArray(kBlockSize, Qt::Uninitialized);
    std::swap(next, m_current);
    const QByteArrayView slice = QByteArrayView(next).first(m_used);
    m_used = 0;
    queue({std::move(next), slice, true});
}

void WriteBehindFile::queue(Block block)
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&]() {
            return m_failure || m_queuedBytes == 0 || m_queuedBytes + block.size() <= kMostQueued;
        });
        if (!m_failure) {
            m_queuedBytes += block.size();
            m_blocks.push_back(std::move(block));
        }
    }
    m_changed.notify_all();
    throwIfFailed();
}

void WriteBehindFile::writeBlocks()
{
    for (;;) {
        Block block;
        bool discard = false;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&]() { return !m_blocks.empty() || m_stopping; });
            if (m_blocks.empty())
                return;
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
            discard = m_discarding || m_failure;
        }
        std::exception_ptr failure;
        if (!discard) {
            try {
                if (block.source)
                    m_file.copyFrom(block.source->descriptor(), block.offset, block.length,
                                    block.source->path());
                else
                    m_file.writeUnbuffered(block.slice);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_queuedBytes -= block.size();
            if (failure && !m_failure)
                m_failure = failure;
            if (block.reusable)
                m_spare.push_back(std::move(block.owner));
        }
        m_changed.notify_all();
    }
}

void WriteBehindFile::stopWriter(bool discard)
{
    if (!m_writer.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_discarding = discard;
    }
    m_changed.notify_all();
    m_writer.join();
}

void WriteBehindFile::throwIfFailed()
{
    std::exception_ptr failure;
    {
        std::lock_guard lock(m_mutex);
        failure = m_failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}
