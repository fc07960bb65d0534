// How often a file's encoding is told right from its bytes, per encoding and
// size. Prints Markdown tables: on human-written text from Debian packages
// (bench/realtext collects it) our detector on a Chinese system (zh_CN,
// ANSI = GBK) and on the system each kind of file comes from, beside the
// detectors people use (ICU's, uchardet, enca with its Chinese analyser),
// and whether ours is at least the best of them; then the same for the
// generated corpus of DetectionCorpus.h.
//   detectaccuracy [--real DIR] [--misses] [SAMPLES_SCALE]
// --misses: each file ours reads wrong on a Chinese system, on stderr.
// SAMPLES_SCALE 1 (default) = 300 files of each small size.

#include "bench/DetectionCorpus.h"
#include "bench/RealTextCorpus.h"
#include "merge/text/EncodingDetection.h"

#include <unicode/ucsdet.h>
#if defined(TXTMERGE_HAVE_UCHARDET)
#include <uchardet.h>
#endif
#if defined(TXTMERGE_HAVE_ENCA)
#include <enca.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const qsizetype kSizes[] = {20, 50, 200, 1000, 10000, 100000};

int samplesFor(qsizetype size, double scale)
{
    const int base = size <= 200      ? 300
                     : size <= 1000   ? 200
                     : size <= 10000  ? 50
                     : size <= 100000 ? 10
                                      : 3;
    return std::max(1, int(base * scale));
}

// Charset names as the detectors spell them, to code pages; 0: none of ours.
// ISO-8859-1 is read as its superset Windows-1252.
int codePageOfName(const char *name, QByteArrayView bytes)
{
    static const std::map<std::string, int> names = {
        {"GB18030", 54936},    {"GBK", 936},         {"GB2312", 936},        {"HZ-GB-2312", 0},
        {"BIG5", 950},         {"SHIFT_JIS", 932},   {"EUC-JP", 51932},      {"EUC-KR", 949},
        {"UHC", 949},          {"UTF-8", 65001},     {"UTF-16LE", 1200},     {"UTF-16BE", 1201},
        {"ASCII", 20127},      {"ISO-8859-1", 1252}, {"WINDOWS-1252", 1252}, {"CP1252", 1252},
        {"ISO-8859-15", 1252}, {"UCS-2", 1201},
    };
    std::string upper(name ? name : "");
    for (char &c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // "UTF-16" without an order: the mark tells which.
    if (upper == "UTF-16")
        return bytes.startsWith("\xFF\xFE") ? 1200 : 1201;
    const auto found = names.find(upper);
    return found == names.end() ? 0 : found->second;
}

int icuGuess(QByteArrayView bytes)
{
    UErrorCode error = U_ZERO_ERROR;
    UCharsetDetector *detector = ucsdet_open(&error);
    ucsdet_setText(detector, bytes.data(), int32_t(bytes.size()), &error);
    const UCharsetMatch *match = ucsdet_detect(detector, &error);
    const int codePage =
        U_SUCCESS(error) && match ? codePageOfName(ucsdet_getName(match, &error), bytes) : 0;
    ucsdet_close(detector);
    return codePage;
}

#if defined(TXTMERGE_HAVE_UCHARDET)
int uchardetGuess(QByteArrayView bytes)
{
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, bytes.data(), size_t(bytes.size()));
    uchardet_data_end(detector);
    const int codePage = codePageOfName(uchardet_get_charset(detector), bytes);
    uchardet_delete(detector);
    return codePage;
}
#endif

#if defined(TXTMERGE_HAVE_ENCA)
// As `enca -L zh_CN` on a Chinese system.
int encaGuess(QByteArrayView bytes)
{
    static const EncaAnalyser analyser = [] {
        const EncaAnalyser made = enca_analyser_alloc("zh");
        enca_set_threshold(made, 1.38);
        return made;
    }();
    const EncaEncoding found = enca_analyse_const(
        analyser, reinterpret_cast<const unsigned char *>(bytes.data()), size_t(bytes.size()));
    if (!enca_charset_is_known(found.charset))
        return 0;
    const char *name = enca_charset_name(found.charset, ENCA_NAME_STYLE_ICONV);
    const int codePage = codePageOfName(name, bytes);
    // Enca's UCS-2 is big-endian unless it says the bytes are swapped.
    if (codePage == 1201 && (found.surface & ENCA_SURFACE_PERM_21))
        return 1200;
    return codePage;
}
#endif

struct Detector {
    const char *name;
    // The codec the file is read in; nullptr where it names none of ours.
    std::function<const Codec *(QByteArrayView, int homeCodePage)> codecFor;
};

std::vector<Detector> peers()
{
    const auto guessing = [](int (*guess)(QByteArrayView)) {
        return [guess](QByteArrayView bytes, int) -> const Codec * {
            const int codePage = guess(bytes);
            return codePage ? &Codec::forCodePage(codePage) : nullptr;
        };
    };
    std::vector<Detector> all = {{"ICU", guessing(icuGuess)}};
#if defined(TXTMERGE_HAVE_UCHARDET)
    all.push_back({"uchardet", guessing(uchardetGuess)});
#endif
#if defined(TXTMERGE_HAVE_ENCA)
    all.push_back({"enca", guessing(encaGuess)});
#endif
    return all;
}

// Our detector, with UTF-8 as the output's codec, on a Chinese system or on
// the system the file comes from.
Detector ours(bool home)
{
    return {home ? "txtmerge (home system)" : "txtmerge (zh_CN)",
            [home](QByteArrayView bytes, int homeCodePage) {
                return detectEncoding(bytes, Codec::forCodePage(65001), home ? homeCodePage : 936)
                    .codec;
            }};
}

// Where ours on a Chinese system reads a file wrong: its kind, size, the
// codec taken and the bytes, on stderr, to find the shape it fails on.
bool printMisses = false;

void printMiss(const char *kind, qsizetype size, const Codec *codec, QByteArrayView bytes)
{
    std::string shown;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        char escaped[8];
        if (b >= 0x20 && b < 0x7F && b != '\\')
            shown += char(b);
        else if (std::snprintf(escaped, sizeof escaped, "\\x%02X", b) > 0)
            shown += escaped;
    }
    std::fprintf(stderr, "miss: %s at %lld B read as %s: %s\n", kind, static_cast<long long>(size),
                 codec ? codec->displayName().toUtf8().constData() : "nothing", shown.c_str());
}

void header(const char *title)
{
    std::printf("\n%s\n\n| file |", title);
    for (const qsizetype size : kSizes)
        std::printf(" %lld B |", static_cast<long long>(size));
    std::printf("\n|---|");
    for (std::size_t i = 0; i < std::size(kSizes); ++i)
        std::printf("---:|");
    std::printf("\n");
}

// Share of files each detector reads right, per kind and size: [detector][kind][size].
using Shares = std::vector<std::vector<std::vector<double>>>;

void printShares(const std::vector<Detector> &detectors, const std::vector<const char *> &names,
                 const Shares &shares)
{
    for (std::size_t d = 0; d < detectors.size(); ++d) {
        header((std::string(detectors[d].name) + ": % of files read right").c_str());
        for (std::size_t k = 0; k < names.size(); ++k) {
            std::printf("| %s |", names[k]);
            for (const double share : shares[d][k])
                std::printf(" %.1f |", share);
            std::printf("\n");
        }
    }
}

// Ours on a Chinese system against the best peer, where both were measured.
void printAgainstPeers(const std::vector<const char *> &names, const Shares &shares,
                       std::size_t firstPeer)
{
    header("txtmerge (zh_CN) minus the best of the other detectors, in points");
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::printf("| %s |", names[k]);
        for (std::size_t s = 0; s < std::size(kSizes); ++s) {
            double best = 0;
            for (std::size_t d = firstPeer; d < shares.size(); ++d)
                best = std::max(best, shares[d][k][s]);
            std::printf(" %+.1f |", shares[0][k][s] - best);
        }
        std::printf("\n");
    }
}

void realText(const QString &folder, double scale)
{
    using namespace RealTextCorpus;
    RealTextCorpus::Texts texts(folder);
    std::vector<Detector> detectors = {ours(false), ours(true)};
    for (Detector &peer : peers())
        detectors.push_back(std::move(peer));
    std::vector<const char *> names;
    Shares shares(detectors.size());
    for (const Kind &kind : kinds()) {
        const QString &text = texts.of(kind.language);
        if (text.isEmpty())
            continue;
        names.push_back(kind.name);
        for (auto &perDetector : shares)
            perDetector.emplace_back();
        const Codec &own = Codec::forCodePage(kind.codePage);
        for (const qsizetype size : kSizes) {
            std::mt19937 random(unsigned(size) * 31u + unsigned(kind.codePage) * 7u + kind.mark);
            const int count = samplesFor(size, scale);
            std::vector<int> right(detectors.size());
            int files = 0;
            for (int i = 0; i < count; ++i) {
                const QByteArray bytes = sample(kind, text, size, random);
                if (bytes.isEmpty())
                    continue;
                ++files;
                const QString meant = own.decodeFile(bytes, QString());
                for (std::size_t d = 0; d < detectors.size(); ++d) {
                    const Codec *codec = detectors[d].codecFor(bytes, kind.homeCodePage);
                    const bool read =
                        codec && (codec == &own || codec->decodeFile(bytes, QString()) == meant);
                    right[d] += read;
                    if (!read && d == 0 && printMisses)
                        printMiss(kind.name, size, codec, bytes);
                }
            }
            for (std::size_t d = 0; d < detectors.size(); ++d)
                shares[d].back().push_back(files ? 100.0 * right[d] / files : 0.0);
        }
        std::fprintf(stderr, "detectaccuracy: %s measured\n", kind.name);
    }
    std::printf("\n## Real text from Debian packages\n");
    printShares(detectors, names, shares);
    printAgainstPeers(names, shares, 2);
}

void generated(double scale)
{
    using namespace DetectionCorpus;
    std::vector<Detector> detectors = {ours(false), ours(true)};
    for (Detector &peer : peers())
        detectors.push_back(std::move(peer));
    std::vector<const char *> names;
    Shares shares(detectors.size());
    for (const Kind &kind : kinds()) {
        names.push_back(kind.name);
        for (auto &perDetector : shares)
            perDetector.emplace_back();
        for (const qsizetype size : kSizes) {
            std::mt19937 random(unsigned(size) * 31u + unsigned(kind.codePage) * 7u + kind.mark);
            const int count = samplesFor(size, scale);
            std::vector<int> right(detectors.size());
            for (int i = 0; i < count; ++i) {
                const QByteArray bytes = sample(kind, size, random);
                for (std::size_t d = 0; d < detectors.size(); ++d) {
                    const Codec *codec = detectors[d].codecFor(bytes, kind.homeCodePage);
                    const bool read = codec && readsRight(*codec, kind, bytes);
                    right[d] += read;
                    if (!read && d == 0 && printMisses)
                        printMiss(kind.name, size, codec, bytes);
                }
            }
            for (std::size_t d = 0; d < detectors.size(); ++d)
                shares[d].back().push_back(100.0 * right[d] / count);
        }
    }
    std::printf("\n## Generated text\n");
    printShares(detectors, names, shares);
    printAgainstPeers(names, shares, 2);
}

} // namespace

int main(int argc, char **argv)
{
    QString real;
    double scale = 1.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--misses") == 0)
            printMisses = true;
        else if (std::strcmp(argv[i], "--real") == 0 && i + 1 < argc)
            real = QString::fromLocal8Bit(argv[++i]);
        else
            scale = std::atof(argv[i]);
    }
    if (!real.isEmpty())
        realText(real, scale);
    generated(scale);
    return 0;
}
