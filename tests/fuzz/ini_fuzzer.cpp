// The settings file: any bytes as the file, a few reads, then one write.
// The write changes only the written key's line (or adds that line, with
// its section when there is none), every other line stays byte for byte,
// and the value reads back.

#include "FuzzSupport.h"

#include "IniHelper/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The file in its own code units after the mark: bytes, or UTF-16 units.
struct Units {
    QByteArray mark;
    std::u16string text;
    QByteArray strayByte; // the odd last byte of a UTF-16 file
    bool utf16 = false;
};

Units unitsOfFile(const QByteArray &bytes)
{
    Units units;
    const bool little = bytes.startsWith("\xFF\xFE");
    const bool big = bytes.startsWith("\xFE\xFF");
    if (little || big) {
        units.utf16 = true;
        units.mark = bytes.first(2);
        const QByteArrayView body = QByteArrayView(bytes).sliced(2);
        for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
            const uchar first = uchar(body[i]);
            const uchar second = uchar(body[i + 1]);
            units.text += char16_t(big ? first << 8 | second : second << 8 | first);
        }
        units.strayByte = body.sliced(body.size() - body.size() % 2).toByteArray();
        return units;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        units.mark = bytes.first(3);
    for (const char byte : QByteArrayView(bytes).sliced(units.mark.size()))
        units.text += char16_t(uchar(byte));
    return units;
}

std::u16string inUnits(const QString &text, bool utf16)
{
    if (utf16)
        return text.toStdU16String();
    std::u16string units;
    for (const char byte : text.toUtf8())
        units += char16_t(uchar(byte));
    return units;
}

// Lines with their ends (CR LF, a lone CR or a lone LF); the last may have none.
std::vector<std::u16string> linesOf(const std::u16string &text)
{
    std::vector<std::u16string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = begin;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        if (end < text.size())
            end += text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
        lines.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

bool hasLineEnd(const std::u16string &line)
{
    return !line.empty() && (line.back() == u'\n' || line.back() == u'\r');
}

// A name the file's rules can hold: letters, digits and "_".
QString nameFrom(FuzzedDataProvider &input, const char *usual)
{
    if (input.ConsumeBool())
        return QString::fromLatin1(usual);
    static const char alphabet[] = "ABCmainMAINxyz019_";
    QString name;
    const size_t length = input.ConsumeIntegralInRange<size_t>(1, 8);
    for (size_t i = 0; i < length; ++i)
        name += QLatin1Char(alphabet[input.ConsumeIntegralInRange<size_t>(0, sizeof alphabet - 2)]);
    return name;
}

void checkOnlyKeyLineChanged(const Units &before, const Units &after, const QString &section,
                             const QString &key, const QString &value)
{
    FUZZ_CHECK(after.mark == before.mark);
    FUZZ_CHECK(after.utf16 == before.utf16);
    FUZZ_CHECK(after.strayByte == before.strayByte);
    const std::vector<std::u16string> old = linesOf(before.text);
    const std::vector<std::u16string> now = linesOf(after.text);

    size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix
           && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    std::vector<std::u16string> removed(old.begin() + qsizetype(prefix),
                                        old.end() - qsizetype(suffix));
    std::vector<std::u16string> added(now.begin() + qsizetype(prefix),
                                      now.end() - qsizetype(suffix));

    if (removed.empty() && added.empty())
        return; // the key held this value already
    const std::u16string crLf = u"\r\n";
    const std::u16string valueUnits = inUnits(value, before.utf16);
    if (removed.size() == 1 && added.size() == 1 && hasLineEnd(removed[0]) == hasLineEnd(added[0])
        && removed[0].find(u'=') != std::u16string::npos) {
        // The key's own line: the same up to its "=", then the new value,
        // then the same line end.
        const std::u16string &line = removed[0];
        const size_t equals = line.find(u'=');
        size_t contentEnd = line.size();
        while (contentEnd > equals + 1
               && (line[contentEnd - 1] == u'\r' || line[contentEnd - 1] == u'\n'))
            --contentEnd;
        FUZZ_CHECK(added[0] == line.substr(0, equals + 1) + valueUnits + line.substr(contentEnd));
        return;
    }
    // Otherwise lines were added: a last line without an end gets one, then
    // the key line, after its section line when the section was missing.
    if (!removed.empty()) {
        FUZZ_CHECK(removed.size() == 1 && !hasLineEnd(removed[0]) && suffix == 0);
        FUZZ_CHECK(!added.empty() && added.front() == removed[0] + crLf);
        added.erase(added.begin());
    }
    const std::u16string keyLine = inUnits(key, before.utf16) + u'=' + valueUnits + crLf;
    const std::u16string sectionLine = u'[' + inUnits(section, before.utf16) + u']' + crLf;
    const bool keyAdded = added.size() == 1 && added[0] == keyLine;
    const bool sectionAdded =
        added.size() == 2 && added[0] == sectionLine && added[1] == keyLine && suffix == 0;
    FUZZ_CHECK(keyAdded || sectionAdded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString section = nameFrom(input, "Main");
    const QString key = nameFrom(input, "Encoding");
    const QString value = QString::fromStdString(input.ConsumeRandomLengthString(3000));
    const bool fileExists = input.ConsumeIntegral<uint8_t>() != 0;
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray before(rest.data(), qsizetype(rest.size()));

    const QString path = scratchFolder() + QStringLiteral("/Config.ini");
    QFile::remove(path);
    if (fileExists)
        writeWholeFile(path, before);
    const IniFile ini(path);

    // Reads change nothing and give at most one line of at most 2047 units.
    const QString read = ini.readString(section, key, QStringLiteral("\n"));
    FUZZ_CHECK(read == QStringLiteral("\n")
               || (read.size() <= IniFile::MaxValueLength && !read.contains(u'\r')
                   && !read.contains(u'\n')));
    ini.readInteger(section, key, 7);
    ini.readBool(QStringLiteral("Main"), QStringLiteral("KeepOnTop"), true);
    FUZZ_CHECK(QFile::exists(path) == fileExists);
    if (fileExists)
        FUZZ_CHECK(readWholeFile(path) == before);

    FUZZ_CHECK(ini.writeString(section, key, value));
    // Only the first line of a value is stored.
    qsizetype firstLineEnd = 0;
    while (firstLineEnd < value.size() && value[firstLineEnd] != u'\r'
           && value[firstLineEnd] != u'\n')
        ++firstLineEnd;
    const QString stored = value.first(firstLineEnd);
    const QByteArray after = readWholeFile(path);
    checkOnlyKeyLineChanged(unitsOfFile(fileExists ? before : QByteArray()), unitsOfFile(after),
                            section, key, stored);
    FUZZ_CHECK(ini.readString(section, key, QStringLiteral("\n"))
               == stored.first(std::min(stored.size(), IniFile::MaxValueLength)));
    return 0;
}
