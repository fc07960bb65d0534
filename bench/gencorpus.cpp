// Writes the benchmark corpora, the same bytes on every run and machine:
//   gencorpus merge DIR   DIR/utf8, DIR/gbk, DIR/utf16le: 1,000 chapter files
//                         of about 1 MiB of UTF-8 each, half Chinese lines and
//                         half Latin words in mixed case, and the same text in
//                         GBK and in UTF-16LE with a byte-order mark per file
//   gencorpus dedup DIR   DIR/dedup-zh, DIR/dedup-ascii: 10 files of 1,000,000
//                         lines each (about 190 MB), about half of them repeats
//                         of earlier lines up to letter case; Chinese and Latin
//                         lines, and Latin only
//   gencorpus lines DIR   DIR/lines-lf, DIR/lines-crlf: 1,000 files of about
//                         1 MiB of UTF-8 each, ordinary Linux text: short
//                         lines (8 to 40 bytes) of Chinese mixed with Latin
//                         words and numbers, ending with LF; and the same
//                         lines ending with CR LF, already what a merge writes
// Optional third argument: the number of files (merge, lines) or of lines in
// millions (dedup), for quick trials.
#include <unicode/ucnv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// splitmix64: fixed, portable and fast; std's distributions differ between
// standard libraries.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n
    std::uint32_t below(std::uint32_t n) { return std::uint32_t((next() >> 32) * n >> 32); }
    bool percent(std::uint32_t p) { return below(100) < p; }

private:
    std::uint64_t m_state;
};

// Han ideographs of the range every GBK table holds, so that the GBK copy of
// the corpus is the same text.
char16_t hanCharacter(Random &random)
{
    return char16_t(0x4E00 + random.below(0x9FA5 - 0x4E00 + 1));
}

std::vector<std::string> makeVocabulary(Random &random, int size)
{
    static const char *const syllables[] = {
        "ka",  "lo", "mi", "ten", "ra",  "shu", "ve",  "dor", "an", "is", "qu",  "pe",
        "tra", "ly", "on", "ex",  "ber", "ci",  "wo",  "gen", "ul", "za", "fin", "ho",
        "st",  "ne", "ar", "mo",  "pi",  "re",  "ton", "ga",  "el", "bu", "ick", "so"};
    const std::uint32_t count = sizeof syllables / sizeof *syllables;
    std::vector<std::string> words;
    for (int i = 0; i < size; ++i) {
        std::string word;
        const std::uint32_t parts = 1 + random.below(4);
        for (std::uint32_t p = 0; p < parts; ++p)
            word += syllables[random.below(count)];
        words.push_back(word);
    }
    return words;
}

// Mostly lower case, some capitalised, a few in capitals: mixed case as
// people write it.
void appendWord(std::u16string &text, const std::string &word, Random &random)
{
    const std::uint32_t style = random.below(100);
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (style >= 95 || (style >= 65 && i == 0))
            c = char(c - 'a' + 'A');
        text += char16_t(c);
    }
}

void flipSomeCase(std::u16string &line, Random &random)
{
    for (char16_t &c : line) {
        if (c < 128 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && random.percent(40))
            c ^= 0x20;
    }
}

void appendUtf8(std::string &out, std::u16string_view text)
{
    // Every character here is in the Basic Multilingual Plane.
    for (char16_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

void writeFile(const fs::path &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()
        || std::fclose(file) != 0) {
        std::fprintf(stderr, "gencorpus: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

std::string fileName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "%04d.txt", index);
    return name;
}

std::string toGbk(UConverter *gbk, const std::u16string &text)
{
    std::string out(text.size() * 2 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(gbk, out.data(), int32_t(out.size()), text.data(),
                                           int32_t(text.size()), &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "gencorpus: GBK conversion failed: %s\n", u_errorName(status));
        std::exit(1);
    }
    out.resize(std::size_t(length));
    return out;
}

void makeMergeCorpus(const fs::path &dir, int files)
{
    Random random(20261213);
    const std::vector<std::string> vocabulary = makeVocabulary(random, 6000);
    UErrorCode status = U_ZERO_ERROR;
    UConverter *gbk = ucnv_open("GBK", &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "gencorpus: no GBK converter: %s\n", u_errorName(status));
        std::exit(1);
    }
    for (const char *sub : {"utf8", "gbk", "utf16le"})
        fs::create_directories(dir / sub);

    const std::size_t targetUtf8Bytes = (std::size_t(1) << 30) / 1000;
    for (int f = 0; f < files; ++f) {
        // Most chapter files end lines with CR LF, a quarter with LF alone;
        // half of the UTF-8 files start with a byte-order mark.
        const std::u16string lineBreak = f % 4 == 3 ? u"\n" : u"\r\n";
        const bool utf8Mark = f % 2 == 0;
        std::u16string text;
        std::string utf8;
        while (utf8.size() < targetUtf8Bytes) {
            std::u16string line;
            const std::uint32_t kind = random.below(100);
            if (kind < 4) {
                // an empty line between paragraphs
            } else if (kind < 52) {
                const std::uint32_t length = 8 + random.below(60);
                for (std::uint32_t i = 0; i < length; ++i) {
                    line += hanCharacter(random);
                    if (i + 1 < length && random.percent(10))
                        line += u'\uFF0C';
                }
                line += u'\u3002';
            } else {
                const std::uint32_t words = 4 + random.below(14);
                for (std::uint32_t i = 0; i < words; ++i) {
                    if (i > 0)
                        line += u' ';
                    appendWord(line, vocabulary[random.below(std::uint32_t(vocabulary.size()))],
                               random);
                }
                line += u'.';
            }
            line += lineBreak;
            appendUtf8(utf8, line);
            text += line;
        }
        const std::string name = fileName(f);
        writeFile(dir / "utf8" / name,
                  (utf8Mark ? std::string("\xEF\xBB\xBF") : std::string()) + utf8);
        writeFile(dir / "gbk" / name, toGbk(gbk, text));
        std::string utf16("\xFF\xFE", 2);
        for (char16_t c : text) {
            utf16 += char(c & 0xFF);
            utf16 += char(c >> 8);
        }
        writeFile(dir / "utf16le" / name, utf16);
    }
    ucnv_close(gbk);
}

// One line of 8 to 40 bytes of UTF-8 (the line break not counted): Han
// characters (3 bytes each), Latin words, numbers and spaces, in runs as
// notes, logs and lists have them.
std::string shortLine(Random &random, const std::vector<std::string> &vocabulary)
{
    const std::size_t length = 8 + random.below(33);
    std::u16string line;
    std::string utf8;
    while (utf8.size() < length) {
        std::u16string part;
        const std::uint32_t kind = random.below(100);
        if (kind < 45) {
            const std::uint32_t count = 1 + random.below(6);
            for (std::uint32_t i = 0; i < count; ++i)
                part += hanCharacter(random);
        } else if (kind < 85) {
            appendWord(part, vocabulary[random.below(std::uint32_t(vocabulary.size()))], random);
        } else {
            for (char c : std::to_string(random.below(100000)))
                part += char16_t(c);
        }
        if (!utf8.empty() && random.percent(50))
            part.insert(part.begin(), u' ');
        std::string bytes;
        appendUtf8(bytes, part);
        if (utf8.size() + bytes.size() > length) {
            // Filled up with Latin letters to the length drawn.
            while (utf8.size() < length)
                utf8 += char('a' + random.below(26));
            break;
        }
        utf8 += bytes;
    }
    return utf8;
}

void makeLinesCorpus(const fs::path &dir, int files)
{
    Random random(20261214);
    const std::vector<std::string> vocabulary = makeVocabulary(random, 6000);
    fs::create_directories(dir / "lines-lf");
    fs::create_directories(dir / "lines-crlf");
    const std::size_t targetBytes = std::size_t(1) << 20;
    for (int f = 0; f < files; ++f) {
        std::string lf, crLf;
        while (lf.size() < targetBytes) {
            const std::string line = shortLine(random, vocabulary);
            lf += line + '\n';
            crLf += line + "\r\n";
        }
        writeFile(dir / "lines-lf" / fileName(f), lf);
        writeFile(dir / "lines-crlf" / fileName(f), crLf);
    }
}

std::u16string uniqueDedupLine(Random &random, const std::vector<std::string> &vocabulary,
                               bool withChinese)
{
    std::u16string line;
    const auto word = [&] {
        appendWord(line, vocabulary[random.below(std::uint32_t(vocabulary.size()))], random);
    };
    if (withChinese && random.percent(50)) {
        // keyword lists: a few Han characters, sometimes with a brand or model
        if (random.percent(25)) {
            word();
        }
        const std::uint32_t length = 3 + random.below(6);
        for (std::uint32_t i = 0; i < length; ++i)
            line += hanCharacter(random);
        if (random.percent(15)) {
            for (char c : std::to_string(random.below(1000)))
                line += char16_t(c);
        }
    } else {
        const std::uint32_t words = 2 + random.below(2);
        for (std::uint32_t i = 0; i < words; ++i) {
            if (i > 0)
                line += u' ';
            word();
        }
        if (random.percent(50)) {
            line += u' ';
            for (char c : std::to_string(random.below(100000)))
                line += char16_t(c);
        }
    }
    return line;
}

void makeDedupCorpus(const fs::path &dir, const char *sub, bool withChinese, int millions,
                     std::uint64_t seed)
{
    Random random(seed);
    const std::vector<std::string> vocabulary = makeVocabulary(random, 50000);
    fs::create_directories(dir / sub);
    std::vector<std::u16string> uniques;
    uniques.reserve(std::size_t(millions) * 600000);
    const int filesCount = 10;
    const std::size_t linesPerFile = std::size_t(millions) * 1000000 / filesCount;
    for (int f = 0; f < filesCount; ++f) {
        std::string utf8;
        for (std::size_t i = 0; i < linesPerFile; ++i) {
            std::u16string line;
            if (!uniques.empty() && random.percent(50)) {
                line = uniques[random.below(std::uint32_t(uniques.size()))];
                flipSomeCase(line, random);
            } else {
                line = uniqueDedupLine(random, vocabulary, withChinese);
                uniques.push_back(line);
            }
            line += u'\n';
            appendUtf8(utf8, line);
        }
        writeFile(dir / sub / fileName(f), utf8);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: gencorpus merge|lines|dedup DIR [SCALE]\n");
        return 2;
    }
    const std::string what = argv[1];
    const fs::path dir = argv[2];
    if (what == "merge") {
        makeMergeCorpus(dir, argc > 3 ? std::atoi(argv[3]) : 1000);
    } else if (what == "lines") {
        makeLinesCorpus(dir, argc > 3 ? std::atoi(argv[3]) : 1000);
    } else if (what == "dedup") {
        const int millions = argc > 3 ? std::atoi(argv[3]) : 10;
        makeDedupCorpus(dir, "dedup-zh", true, millions, 7001);
        makeDedupCorpus(dir, "dedup-ascii", false, millions, 7002);
    } else {
        std::fprintf(stderr, "gencorpus: unknown corpus %s\n", what.c_str());
        return 2;
    }
    return 0;
}
