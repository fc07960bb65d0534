// How often a file's encoding is told right from its bytes, per encoding and
// size, on the generated corpus of DetectionCorpus.h. Prints Markdown tables:
// the detector on a Chinese system (zh_CN, ANSI = GBK) and on the system each
// kind of file comes from, then the statistical detectors alone (ICU's and,
// where built with it, uchardet) as the last step would use them.
//   detectaccuracy [SAMPLES_SCALE]   1 (default) = 300 files of each small size

#include "bench/DetectionCorpus.h"
#include "merge/text/EncodingDetection.h"

#include <unicode/ucsdet.h>
#if defined(TXTMERGE_HAVE_UCHARDET)
#include <uchardet.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>

using namespace DetectionCorpus;

namespace {

const qsizetype kSizes[] = {20, 50, 200, 1000, 10000, 100000, 1000000};

int samplesFor(qsizetype size, double scale)
{
    const int base = size <= 200      ? 300
                     : size <= 1000   ? 200
                     : size <= 10000  ? 50
                     : size <= 100000 ? 10
                                      : 3;
    return std::max(1, int(base * scale));
}

// Charset names as the two detectors spell them, to code pages; 0: none of ours.
int codePageOfName(const char *name)
{
    static const std::map<std::string, int> names = {
        {"GB18030", 54936},   {"GBK", 936},           {"GB2312", 936},       {"HZ-GB-2312", 0},
        {"BIG5", 950},        {"SHIFT_JIS", 932},     {"EUC-KR", 949},       {"UHC", 949},
        {"UTF-8", 65001},     {"UTF-16LE", 1200},     {"UTF-16BE", 1201},    {"ASCII", 20127},
        {"ISO-8859-1", 1252}, {"WINDOWS-1252", 1252}, {"ISO-8859-15", 1252},
    };
    std::string upper(name ? name : "");
    for (char &c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const auto found = names.find(upper);
    return found == names.end() ? 0 : found->second;
}

int icuGuess(const QByteArray &bytes)
{
    UErrorCode error = U_ZERO_ERROR;
    UCharsetDetector *detector = ucsdet_open(&error);
    ucsdet_setText(detector, bytes.constData(), int32_t(bytes.size()), &error);
    const UCharsetMatch *match = ucsdet_detect(detector, &error);
    const int codePage =
        U_SUCCESS(error) && match ? codePageOfName(ucsdet_getName(match, &error)) : 0;
    ucsdet_close(detector);
    return codePage;
}

#if defined(TXTMERGE_HAVE_UCHARDET)
int uchardetGuess(const QByteArray &bytes)
{
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size()));
    uchardet_data_end(detector);
    const int codePage = codePageOfName(uchardet_get_charset(detector));
    uchardet_delete(detector);
    return codePage;
}
#endif

using Judge = std::function<bool(const Kind &, const QByteArray &)>;

void table(const char *title, const Judge &judge, double scale, bool withMarks)
{
    std::printf("\n%s\n\n| file |", title);
    for (const qsizetype size : kSizes)
        std::printf(" %lld B |", static_cast<long long>(size));
    std::printf("\n|---|");
    for (std::size_t i = 0; i < std::size(kSizes); ++i)
        std::printf("---:|");
    std::printf("\n");
    for (const Kind &kind : kinds()) {
        if (kind.mark && !withMarks)
            continue;
        std::printf("| %s |", kind.name);
        for (const qsizetype size : kSizes) {
            std::mt19937 random(unsigned(size) * 31u + unsigned(kind.codePage) * 7u + kind.mark);
            const int count = samplesFor(size, scale);
            int right = 0;
            for (int i = 0; i < count; ++i) {
                const QByteArray bytes = sample(kind, size, random);
                right += judge(kind, bytes);
            }
            std::printf(" %.1f |", 100.0 * right / count);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const Codec &utf8 = Codec::forCodePage(65001);
    table(
        "Detector, Chinese system (ANSI = GBK), box UTF-8: % of files read right",
        [&](const Kind &kind, const QByteArray &bytes) {
            return readsRight(*detectEncoding(bytes, utf8, 936).codec, kind, bytes);
        },
        scale, true);
    table(
        "Detector, each file on the system it comes from, box UTF-8: % read right",
        [&](const Kind &kind, const QByteArray &bytes) {
            return readsRight(*detectEncoding(bytes, utf8, kind.homeCodePage).codec, kind, bytes);
        },
        scale, true);
    const auto guessJudge = [](int (*guess)(const QByteArray &)) {
        return [guess](const Kind &kind, const QByteArray &bytes) {
            const int codePage = guess(bytes);
            return codePage != 0 && readsRight(Codec::forCodePage(codePage), kind, bytes);
        };
    };
    table("ICU's charset detector alone (best guess): % read right", guessJudge(icuGuess), scale,
          false);
#if defined(TXTMERGE_HAVE_UCHARDET)
    table("uchardet alone (its guess): % read right", guessJudge(uchardetGuess), scale, false);
#endif
    return 0;
}
