// The merge's streamed output against the plain path: for any input files,
// name lines and five-space lines, writing while reading gives the very bytes
// that collecting every line and saving the list gives.

#include "FuzzSupport.h"

#include "merge/disk/LineListFile.h"
#include "merge/run/StreamedOutput.h"
#include "merge/text/Codec.h"
#include "merge/text/Encoding.h"
#include "merge/text/LineList.h"
#include "merge/text/Utf.h"
#include "merge/text/Utf8Validation.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Only an Ansi run sets LC_ALL, to one of these fifteen names; the index range 0 to 14 below
// covers each of them.
const char *const kLocales[] = {"en_US.UTF-8", "zh_CN.UTF-8", "zh_TW", "ja_JP", "ko_KR",
                                "th_TH",       "vi_VN",       "cs_CZ", "ru_RU", "el_GR",
                                "tr_TR",       "he_IL",       "ar_EG", "et_EE", "C"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The input picks one of six values, 0 to 5, cast straight to Encoding.
    const auto encoding = Encoding(input.ConsumeIntegralInRange<int>(0, 5));
    if (encoding == Encoding::Ansi)
        ::setenv("LC_ALL", kLocales[input.ConsumeIntegralInRange<size_t>(0, 14)], 1);
    const Codec &codec = Codec::forEncoding(encoding);
    const bool nameLines = input.ConsumeBool();
    const bool blankLines = input.ConsumeBool();
    // One to three files of up to 4096 bytes each, all sharing one name line.
    std::vector<std::string> files(input.ConsumeIntegralInRange<size_t>(1, 3));
    for (std::string &file : files)
        file = input.ConsumeRandomLengthString(4096);
    const QString name = QString::fromStdString(input.ConsumeRandomLengthString(32));

    // lines collects the plain path's list while streamed writes as it goes; both receive name,
    // file and blank lines in the same order, which the final byte comparison needs.
    LineList lines;
    const QString plainPath = scratchFolder() + QStringLiteral("/plain.txt");
    const QString streamedPath = scratchFolder() + QStringLiteral("/streamed.txt");
    {
        StreamedOutput streamed(streamedPath, codec);
        for (const std::string &file : files) {
            const QByteArray bytes(file.data(), qsizetype(file.size()));
            if (nameLines) {
                lines.append(name);
                streamed.appendLine(name);
            }
            // The plain path drops a leading byte-order mark of the codec before decoding, while
            // the streamed path is handed the raw bytes, so the streamed append must skip it too
            // for the outputs to match.
            QByteArrayView content = bytes;
            if (content.startsWith(codec.bom()))
                content = content.sliced(codec.bom().size());
            splitIntoLines(codec.decode(content), lines);
            streamed.append(streamed.fileOf(streamedPath, bytes), codec);
            if (blankLines) {
                lines.append(u"     ");
                streamed.appendLine(u"     ");
            }
            if (encoding == Encoding::Utf8) {
                // Bytes that are not UTF-8 are replaced and counted, never
                // the whole file dropped.
                qsizetype invalid = 0;
                // Invalid bytes are replaced, not dropped, so only an empty slice decodes to an
                // empty string.
                FUZZ_CHECK(decodeUtf8(content, &invalid).isEmpty() == content.isEmpty());
                FUZZ_CHECK(isWellFormedUtf8(content) == (invalid == 0));
            }
        }
        // Committed and closed before the plain file is saved and both are read back.
        streamed.commit();
    }
    SaveToFile(lines, plainPath, codec);
    // One byte comparison covers the mark, line breaks and encoding together.
    FUZZ_CHECK(readWholeFile(streamedPath) == readWholeFile(plainPath));
    return 0;
}
