// Telling a file's encoding from its bytes: never a crash or a hang, a mark
// always decides, ASCII and well-formed UTF-8 are what they are, beyond them
// only the sample counts, an answer it is not sure of is the box's, a file it
// tells is told alike whatever the box (the output's codec), and alike read
// a piece at a time, and the answer reads the file.
// The first byte picks the box's codec and the locale's code page.

#include "FuzzSupport.h"

#include "merge/text/Codec.h"
#include "merge/text/EncodingDetection.h"
#include "merge/text/Utf.h"
#include "merge/text/Utf8Validation.h"

#include <algorithm>
#include <cstdint>

namespace {

const int kLocaleCodePages[] = {936, 950, 932, 949, 1252, 1251, 874, 1250};
const int kBoxCodePages[] = {936, 1200, 1201, 20127, 65001, 65000, 950, 1252};

bool hasNonAsciiOrNul(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c == 0 || static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// The bytes handed out a piece at a time, as a file on disk hands them.
class Pieces : public DetectionBytes {
public:
    explicit Pieces(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    QByteArrayView at(qint64 offset, qsizetype size) override
    {
        m_piece = m_bytes.sliced(std::min<qint64>(offset, m_bytes.size()))
                      .first(std::min<qint64>(size, std::max<qint64>(m_bytes.size() - offset, 0)))
                      .toByteArray();
        return m_piece;
    }

private:
    QByteArrayView m_bytes;
    QByteArray m_piece;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const Codec &box = Codec::forCodePage(kBoxCodePages[pick & 7]);
    const int localeCodePage = kLocaleCodePages[(pick >> 3) & 7];

    const DetectedEncoding found = detectEncoding(bytes, box, localeCodePage);
    FUZZ_CHECK(found.codec != nullptr);
    const DetectedEncoding again = detectEncoding(bytes, box, localeCodePage);
    FUZZ_CHECK(again.codec == found.codec && again.confident == found.confident);
    // Told whether the file is well-formed UTF-8, it answers the same.
    const DetectedEncoding told =
        detectEncoding(bytes, box, localeCodePage, isWellFormedUtf8(bytes));
    FUZZ_CHECK(told.codec == found.codec && told.confident == found.confident);
    // Read a piece at a time, cut anywhere, the bytes tell the same.
    Pieces pieces(bytes);
    const DetectedEncoding piecewise =
        detectEncoding(pieces, 64 + (pick >> 6) * 3, box, localeCodePage);
    FUZZ_CHECK(piecewise.codec == found.codec && piecewise.confident == found.confident);

    const int codePage = found.codec->codePage();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        FUZZ_CHECK(found.confident && codePage == 65001);
    else if (bytes.startsWith("\xFF\xFE"))
        FUZZ_CHECK(found.confident && codePage == 1200);
    else if (bytes.startsWith("\xFE\xFF"))
        FUZZ_CHECK(found.confident && codePage == 1201);
    else if (!hasNonAsciiOrNul(bytes))
        FUZZ_CHECK(found.confident && (found.codec == &box || codePage == 20127));
    else if (codePage == 65001)
        // Read as UTF-8 without a mark, a file must be UTF-8 but for a few
        // stray bytes, or be named as not told.
        FUZZ_CHECK(utf8Census(bytes, 8).illFormed <= 8 || !found.confident);

    // A file it tells is told alike whatever the box; pure ASCII may be read
    // in the box's codec, which reads it alike.
    if (found.confident) {
        const QString text = found.codec->decodeFile(bytes, QString());
        for (const int other : kBoxCodePages) {
            const DetectedEncoding then =
                detectEncoding(bytes, Codec::forCodePage(other), localeCodePage);
            FUZZ_CHECK(then.confident);
            FUZZ_CHECK(
                then.codec == found.codec
                || (!hasNonAsciiOrNul(bytes) && then.codec->decodeFile(bytes, QString()) == text));
        }
    }

    // Past the UTF-8 and ASCII checks only kDetectionSampleBytes count,
    // from shortly before the first byte beyond ASCII: a file whose sample
    // is far from UTF-8 has the answer of its sample.
    qsizetype nonAscii = 0;
    while (nonAscii < bytes.size() && static_cast<unsigned char>(bytes[nonAscii]) < 0x80)
        ++nonAscii;
    const qsizetype start = nonAscii > 256 && nonAscii < bytes.size() ? (nonAscii - 256) & ~1 : 0;
    if (bytes.size() > start + kDetectionSampleBytes) {
        const QByteArrayView sample = bytes.sliced(start, kDetectionSampleBytes);
        if (utf8Census(sample, 8).illFormed > 8 && !bytes.startsWith("\xEF\xBB\xBF")
            && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
            const QByteArray shorter =
                bytes.first(start + kDetectionSampleBytes).toByteArray() + 'x';
            const DetectedEncoding head = detectEncoding(shorter, box, localeCodePage);
            FUZZ_CHECK(head.codec == found.codec && head.confident == found.confident);
        }
    }

    // Not sure: the box's, or UTF-8 where the box is neither of two readings.
    if (!found.confident)
        FUZZ_CHECK(found.codec == &box || codePage == 65001);

    // The answer reads the file.
    const QString text = found.codec->decodeFile(bytes, QString());
    if (found.confident && codePage == 65001 && hasNonAsciiOrNul(bytes)
        && !bytes.startsWith("\xEF\xBB\xBF"))
        FUZZ_CHECK(!text.isEmpty());
    return 0;
}
