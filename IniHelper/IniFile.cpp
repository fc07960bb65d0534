#include "IniHelper/IniFile.h"

#include "IniHelper/IniNumber.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The file is handled in its own code units (bytes for UTF-8, UTF-16 units
// otherwise), so that every line we do not touch is copied unit for unit and
// bytes that are not valid text survive a write.
template<typename Unit> using Units = std::basic_string<Unit>;
template<typename Unit> using UnitView = std::basic_string_view<Unit>;

enum class Form { Utf8, Utf16Le, Utf16Be };

struct Layout {
    Form form = Form::Utf8;
    qsizetype markSize = 0; // the byte-order mark, kept in front of the text
};

Layout layoutOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return {Form::Utf16Le, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {Form::Utf16Be, 2};
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {Form::Utf8, 3};
    return {};
}

std::u16string utf16Units(QByteArrayView body, Form form)
{
    std::u16string units(static_cast<size_t>(body.size() / 2), u'\0');
    const int high = form == Form::Utf16Be ? 0 : 1;
    for (size_t i = 0; i < units.size(); ++i) {
        const auto hi = static_cast<unsigned char>(body[qsizetype(2 * i) + high]);
        const auto lo = static_cast<unsigned char>(body[qsizetype(2 * i) + 1 - high]);
        units[i] = static_cast<char16_t>(hi << 8 | lo);
    }
    return units;
}

QByteArray utf16Bytes(std::u16string_view units, Form form)
{
    QByteArray bytes(qsizetype(units.size()) * 2, Qt::Uninitialized);
    const int high = form == Form::Utf16Be ? 0 : 1;
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[qsizetype(2 * i) + high] = static_cast<char>(units[i] >> 8);
        bytes[qsizetype(2 * i) + 1 - high] = static_cast<char>(units[i] & 0xFF);
    }
    return bytes;
}

Units<char> encode(const QString &text, char)
{
    const QByteArray utf8 = text.toUtf8();
    return Units<char>(utf8.constData(), static_cast<size_t>(utf8.size()));
}

Units<char16_t> encode(const QString &text, char16_t)
{
    return Units<char16_t>(reinterpret_cast<const char16_t *>(text.utf16()),
                           static_cast<size_t>(text.size()));
}

// The file's mark, if any, is gone before a line is looked at; U+FEFF at the
// start of a name or a value is a character of it, which QString::fromUtf8
// would drop as a mark.
QString fromUtf8(UnitView<char> utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

// Enough bytes for MaxValueLength units even where a cut sequence decodes
// to replacement characters: no unit takes more than three bytes.
QString decodeValue(UnitView<char> value)
{
    const size_t enough = 3 * (IniFile::MaxValueLength + 2);
    value = value.substr(0, std::min(value.size(), enough));
    return fromUtf8(value).left(IniFile::MaxValueLength);
}

QString decodeValue(UnitView<char16_t> value)
{
    value = value.substr(0, std::min(value.size(), size_t(IniFile::MaxValueLength)));
    return QStringView(value.data(), qsizetype(value.size())).toString();
}

bool sameName(UnitView<char> utf8, const QString &name)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return QLatin1String(utf8.data(), qsizetype(utf8.size())).compare(name, Qt::CaseInsensitive)
               == 0;
    return fromUtf8(utf8).compare(name, Qt::CaseInsensitive) == 0;
}

bool sameName(UnitView<char16_t> utf16, const QString &name)
{
    return QStringView(utf16.data(), qsizetype(utf16.size())).compare(name, Qt::CaseInsensitive)
           == 0;
}

template<typename Unit> bool isBlank(Unit c)
{
    return c == Unit(' ') || c == Unit('\t');
}

template<typename Unit> UnitView<Unit> trimmed(UnitView<Unit> text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Where a key is, or where it would go.
struct Place {
    bool sectionFound = false;
    bool keyFound = false;
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    // After the section's last key line, or after its section line.
    size_t insertAt = 0;
    // That line is the last of the file and has no line end.
    bool insertNeedsLineEnd = false;
};

template<typename Unit>
Place locate(UnitView<Unit> text, const QString &section, const QString &key)
{
    Place place;
    size_t lineBegin = 0;
    while (lineBegin < text.size()) {
        size_t contentEnd = lineBegin;
        while (contentEnd < text.size() && text[contentEnd] != Unit('\r')
               && text[contentEnd] != Unit('\n'))
            ++contentEnd;
        size_t next = contentEnd;
        if (next < text.size()) {
            const bool crLf =
                text[next] == Unit('\r') && next + 1 < text.size() && text[next + 1] == Unit('\n');
            next += crLf ? 2 : 1;
        }
        const UnitView<Unit> line = text.substr(lineBegin, contentEnd - lineBegin);

        size_t first = 0;
        while (first < line.size() && isBlank(line[first]))
            ++first;
        if (first < line.size() && line[first] == Unit('[')) {
            // Only the first section of the name counts.
            if (place.sectionFound)
                break;
            UnitView<Unit> name = line.substr(first + 1);
            name = name.substr(0, name.find(Unit(']')));
            if (sameName(trimmed(name), section)) {
                place.sectionFound = true;
                place.insertAt = next;
                place.insertNeedsLineEnd = next == contentEnd;
            }
        } else if (place.sectionFound) {
            const size_t equals = line.find(Unit('='));
            if (equals != UnitView<Unit>::npos) {
                if (sameName(trimmed(line.substr(0, equals)), key)) {
                    place.keyFound = true;
                    place.valueBegin = lineBegin + equals + 1;
                    place.valueEnd = contentEnd;
                    return place;
                }
                place.insertAt = next;
                place.insertNeedsLineEnd = next == contentEnd;
            }
        }
        lineBegin = next;
    }
    return place;
}

template<typename Unit>
std::optional<QString> valueIn(UnitView<Unit> text, const QString &section, const QString &key)
{
    const Place place = locate(text, section, key);
    if (!place.keyFound)
        return std::nullopt;
    return decodeValue(text.substr(place.valueBegin, place.valueEnd - place.valueBegin));
}

template<typename Unit>
Units<Unit> withValue(UnitView<Unit> text, const QString &section, const QString &key,
                      const QString &value)
{
    const Units<Unit> lineEnd{Unit('\r'), Unit('\n')};
    const Units<Unit> valueUnits = encode(value, Unit());
    const Place place = locate(text, section, key);
    Units<Unit> result;
    if (place.keyFound) {
        result.reserve(text.size() + valueUnits.size());
        result.append(text.substr(0, place.valueBegin));
        result.append(valueUnits);
        result.append(text.substr(place.valueEnd));
        return result;
    }

    const Units<Unit> keyLine = encode(key, Unit()) + Unit('=') + valueUnits + lineEnd;
    if (place.sectionFound) {
        result.reserve(text.size() + keyLine.size() + 2);
        result.append(text.substr(0, place.insertAt));
        if (place.insertNeedsLineEnd)
            result.append(lineEnd);
        result.append(keyLine);
        result.append(text.substr(place.insertAt));
        return result;
    }

    result.reserve(text.size() + keyLine.size() + size_t(section.size()) + 6);
    result.append(text);
    if (!text.empty() && text.back() != Unit('\n') && text.back() != Unit('\r'))
        result.append(lineEnd);
    result += Unit('[');
    result.append(encode(section, Unit()));
    result += Unit(']');
    result.append(lineEnd);
    result.append(keyLine);
    return result;
}

std::optional<QString> storedValue(const QByteArray &bytes, const QString &section,
                                   const QString &key)
{
    const Layout layout = layoutOf(bytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(layout.markSize);
    if (layout.form == Form::Utf8)
        return valueIn(UnitView<char>(body.data(), size_t(body.size())), section, key);
    const std::u16string units = utf16Units(body, layout.form);
    return valueIn(UnitView<char16_t>(units), section, key);
}

QByteArray updatedFile(const QByteArray &bytes, const QString &section, const QString &key,
                       const QString &value)
{
    const Layout layout = layoutOf(bytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(layout.markSize);
    QByteArray result = bytes.left(layout.markSize);
    if (layout.form == Form::Utf8) {
        const Units<char> text =
            withValue(UnitView<char>(body.data(), size_t(body.size())), section, key, value);
        result.append(text.data(), qsizetype(text.size()));
        return result;
    }
    const std::u16string units = utf16Units(body, layout.form);
    result.append(
        utf16Bytes(withValue(UnitView<char16_t>(units), section, key, value), layout.form));
    // A stray last byte of an odd-sized file is not ours to drop.
    result.append(body.sliced(body.size() - body.size() % 2));
    return result;
}

enum class Load { Read, Missing, Failed };

Load loadFile(const QString &path, QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Load::Missing;
    // A folder, a pipe or a device is no settings file; opening a pipe could
    // block for ever.
    if (!info.isFile())
        return Load::Failed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Load::Failed;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? Load::Read : Load::Failed;
}

bool saveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A line break in a value would end its line early and turn the rest into
// lines of their own, keys or sections included; only the first line of the
// value can be read back, so only that is stored.
QString firstLine(const QString &value)
{
    const auto lineBreak = std::find_if(value.cbegin(), value.cend(),
                                        [](QChar c) { return c == u'\r' || c == u'\n'; });
    return value.left(lineBreak - value.cbegin());
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    QByteArray bytes;
    if (loadFile(m_path, bytes) != Load::Read)
        return defaultValue;
    return storedValue(bytes, section, key).value_or(defaultValue);
}

qint32 IniFile::readInteger(const QString &section, const QString &key, qint32 defaultValue) const
{
    return IniTextToInteger(readString(section, key, QString()), defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    QByteArray bytes;
    // Without the former content the other lines could not be kept.
    if (loadFile(m_path, bytes) == Load::Failed)
        return false;
    return saveFile(m_path, updatedFile(bytes, section, key, firstLine(value)));
}

bool IniFile::writeInteger(const QString &section, const QString &key, qint32 value) const
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value) const
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
