/*
 * Writes a ZIP archive with minizip into the file opened for target, through callbacks that track
 * a position and the furthest byte written. Writes at the end go to the file in order; writes
 * behind it, such as the header patch minizip makes when it closes an entry, go to writeAt. An
 * exception from the file is stored in m_failure, shown to minizip as a failed write, and rethrown
 * by check once the minizip call has returned. endEntry takes the entry's CRC-32 from that header
 * patch. commit closes the archive before it commits the file.
 */
#include "merge/book/ZipOutput.h"

#include "merge/base/Exceptions.h"

#include <minizip/zip.h>

#include <algorithm>

namespace {

// What minizip's zipWriteInFileInZip gathers before it writes (Z_BUFSIZE).
constexpr uLong kMinizipBufferBytes = uLong(64) << 10;

} // namespace

// Static functions that minizip calls with opaque set to the ZipOutput. The archive is only
// written, so read hands back no bytes.
struct ZipOutput::Callbacks {
    // The name is ignored, and the stream handle given back is the ZipOutput itself.
    static voidpf open(voidpf opaque, const void *, int) { return opaque; }
    static uLong read(voidpf, voidpf, void *, uLong) { return 0; }

    static uLong write(voidpf opaque, voidpf, const void *buffer, uLong size)
    {
        auto *self = static_cast<ZipOutput *>(opaque);
        // Once a write has failed, every later write fails too, so minizip reports an error
        // instead of going on.
        if (self->m_failure)
            return 0;
        // Closing what was given up writes nowhere.
        if (self->m_abandoned)
            return size;
        // A local header keeps the CRC-32 at offset 14.
        if (self->m_closingEntry && self->m_position == self->m_entryStart + 14 && size == 4) {
            // The 4-byte write at m_entryStart + 14 during closing is the CRC patched into the
            // local header, stored little-endian and assembled here.
            const auto *crc = static_cast<const unsigned char *>(buffer);
            self->m_entryCrc = quint32(crc[0]) | quint32(crc[1]) << 8 | quint32(crc[2]) << 16
                               | quint32(crc[3]) << 24;
        }
        try {
            const QByteArrayView bytes(static_cast<const char *>(buffer), qsizetype(size));
            // minizip hands an entry's bytes over in pieces of 64 KiB (its
            // buffer), the headers a few bytes at a time: copying the pieces
            // into the file's buffer would only make another pass over them.
            if (self->m_position == self->m_end && size >= kMinizipBufferBytes)
                self->m_file.writeUnbuffered(bytes);
            else if (self->m_position == self->m_end)
                self->m_file.write(bytes);
            else
                self->m_file.writeAt(self->m_position, bytes);
        } catch (...) {
            // No exception may cross minizip's C code. The failure is stored and 0 returned, which
            // minizip sees as a failed write, and check rethrows it.
            self->m_failure = std::current_exception();
            return 0;
        }
        self->m_position += qint64(size);
        // m_end is the furthest byte written; seek measures SEEK_END from it and refuses any
        // position past it.
        self->m_end = std::max(self->m_end, self->m_position);
        return size;
    }

    static ZPOS64_T tell(voidpf opaque, voidpf)
    {
        return ZPOS64_T(static_cast<ZipOutput *>(opaque)->m_position);
    }

    static long seek(voidpf opaque, voidpf, ZPOS64_T offset, int origin)
    {
        auto *self = static_cast<ZipOutput *>(opaque);
        qint64 base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR)
            base = self->m_position;
        else if (origin == ZLIB_FILEFUNC_SEEK_END)
            base = self->m_end;
        const qint64 position = base + qint64(offset);
        if (position < 0 || position > self->m_end)
            return -1;
        self->m_position = position;
        return 0;
    }

    static int close(voidpf, voidpf) { return 0; }
    static int error(voidpf opaque, voidpf)
    {
        // Reports the stored failure to minizip as an error.
        return static_cast<ZipOutput *>(opaque)->m_failure ? 1 : 0;
    }
};

ZipOutput::ZipOutput(const OutputTarget &target, const QDateTime &entryTime)
    : m_file(target)
    , m_entryTime(entryTime.toLocalTime())
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &Callbacks::open;
    functions.zread_file = &Callbacks::read;
    functions.zwrite_file = &Callbacks::write;
    functions.ztell64_file = &Callbacks::tell;
    functions.zseek64_file = &Callbacks::seek;
    functions.zclose_file = &Callbacks::close;
    functions.zerror_file = &Callbacks::error;
    functions.opaque = this;
    // The name is empty because open ignores it.
    m_zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!m_zip)
        throw EOutOfMemory();
}

ZipOutput::~ZipOutput()
{
    if (m_zip && !m_closed) {
        // m_abandoned makes write report success without writing, so zipClose can free minizip's
        // state while nothing more reaches the file.
        m_abandoned = true;
        zipClose(static_cast<zipFile>(m_zip), nullptr);
    }
}

void ZipOutput::check(int status)
{
    // A stored failure wins over status and is cleared before the rethrow, so it is raised once.
    // Otherwise any status other than ZIP_OK becomes EWriteError.
    if (m_failure) {
        const std::exception_ptr failure = m_failure;
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
    if (status != ZIP_OK)
        throw EWriteError();
}

void ZipOutput::addEntry(const char *name, ZipMethod method, QByteArrayView bytes)
{
    beginEntry(name, method);
    write(bytes);
    endEntry();
}

void ZipOutput::beginEntry(const char *name, ZipMethod method)
{
    // Recorded before minizip writes the local header, so the write callback can find the CRC at
    // m_entryStart + 14.
    m_entryStart = m_position;
    zip_fileinfo info{};
    const QDate day = m_entryTime.date();
    const QTime time = m_entryTime.time();
    info.tmz_date.tm_year = uInt(day.year());
    // tm_mon counts from zero, as in struct tm.
    info.tmz_date.tm_mon = uInt(day.month() - 1);
    info.tmz_date.tm_mday = uInt(day.day());
    info.tmz_date.tm_hour = uInt(time.hour());
    info.tmz_date.tm_min = uInt(time.minute());
    info.tmz_date.tm_sec = uInt(time.second());
    // No extra fields, no ZIP64 record: the mimetype entry must be exactly
    // that, and every other entry may be.
    const bool stored = method == ZipMethod::Stored;
    // Stored entries pass method 0. Other entries are deflated at Z_NO_COMPRESSION with a raw
    // stream (-MAX_WBITS).
    check(zipOpenNewFileInZip4_64(static_cast<zipFile>(m_zip), name, &info, nullptr, 0, nullptr, 0,
                                  nullptr, stored ? 0 : Z_DEFLATED, stored ? 0 : Z_NO_COMPRESSION,
                                  0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                  0, 0));
}

void ZipOutput::write(QByteArrayView bytes)
{
    // minizip counts in unsigned int.
    constexpr qsizetype kMostAtOnce = qsizetype(1) << 30;
    // Each call hands minizip at most 2^30 bytes; 3 GiB, for example, goes as three pieces. Empty
    // bytes make no call.
    while (!bytes.isEmpty()) {
        const QByteArrayView piece = bytes.first(std::min(bytes.size(), kMostAtOnce));
        check(
            zipWriteInFileInZip(static_cast<zipFile>(m_zip), piece.data(), unsigned(piece.size())));
        bytes = bytes.sliced(piece.size());
    }
}

quint32 ZipOutput::endEntry()
{
    m_entryCrc = 0;
    // The flag is set only around zipCloseFileInZip, where minizip patches the CRC, and check runs
    // after it is reset so a throw leaves it false.
    m_closingEntry = true;
    const int status = zipCloseFileInZip(static_cast<zipFile>(m_zip));
    m_closingEntry = false;
    check(status);
    return m_entryCrc;
}

void ZipOutput::commit()
{
    const int status = zipClose(static_cast<zipFile>(m_zip), nullptr);
    // m_closed is set whatever the status, so the destructor never closes a second time. The file
    // is committed only once check passes.
    m_closed = true;
    check(status);
    m_file.commit();
}
