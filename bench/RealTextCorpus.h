#pragma once

// Files cut from human-written text that ships in Debian packages (collected
// by bench/realtext, one UTF-8 file per language) and written in each
// encoding such text is found in, for measuring how well the encoding of a
// file is told from its bytes.

#include "merge/text/Codec.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace RealTextCorpus {

struct Kind {
    const char *name;
    const char *language; // the file bench/realtext wrote, without ".txt"
    int codePage;         // what the file is written in
    bool mark;            // with a byte-order mark
    int homeCodePage;     // the ANSI code page of the locale such files come from
};

inline const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all = {
        {"zh-Hans GBK", "zh-Hans", 936, false, 936},
        {"zh-Hans GB18030", "zh-Hans", 54936, false, 936},
        {"zh-Hans UTF-8", "zh-Hans", 65001, false, 936},
        {"zh-Hans UTF-8 mark", "zh-Hans", 65001, true, 936},
        {"zh-Hans UTF-16LE", "zh-Hans", 1200, false, 936},
        {"zh-Hans UTF-16LE mark", "zh-Hans", 1200, true, 936},
        {"zh-Hans UTF-16BE", "zh-Hans", 1201, false, 936},
        {"zh-Hans UTF-16BE mark", "zh-Hans", 1201, true, 936},
        {"zh-Hant Big5", "zh-Hant", 950, false, 950},
        {"zh-Hant UTF-8", "zh-Hant", 65001, false, 950},
        {"ja Shift_JIS", "ja", 932, false, 932},
        {"ja EUC-JP", "ja", 51932, false, 932},
        {"ja UTF-8", "ja", 65001, false, 932},
        {"ja UTF-16LE", "ja", 1200, false, 932},
        {"ko EUC-KR", "ko", 949, false, 949},
        {"ko UTF-8", "ko", 65001, false, 949},
        {"fr Windows-1252", "fr", 1252, false, 1252},
        {"fr UTF-8", "fr", 65001, false, 1252},
        {"de Windows-1252", "de", 1252, false, 1252},
        {"de UTF-8", "de", 65001, false, 1252},
    };
    return all;
}

// The text of one language, read once.
class Texts {
public:
    explicit Texts(QString folder)
        : m_folder(std::move(folder))
    {
    }

    // Empty when bench/realtext did not write it.
    const QString &of(const char *language)
    {
        for (const auto &[name, text] : m_texts) {
            if (name == QLatin1StringView(language))
                return text;
        }
        QFile file(m_folder + u'/' + QString::fromLatin1(language) + u".txt");
        QString text;
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
        m_texts.emplace_back(QString::fromLatin1(language), std::move(text));
        return m_texts.back().second;
    }

private:
    QString m_folder;
    std::vector<std::pair<QString, QString>> m_texts;
};

// Whether codec holds every character of text: it reads back what it wrote.
inline bool holds(const Codec &codec, const QString &text, const QByteArray &bytes)
{
    return codec.decode(bytes) == text;
}

// A file of about size bytes (never more) in kind's encoding: whole
// characters of text from a line start at a random place on, with at least
// one character beyond ASCII, which the encoding holds. Empty when none was
// found in a few tries.
inline QByteArray sample(const Kind &kind, const QString &text, qsizetype size,
                         std::mt19937 &random)
{
    const Codec &codec = Codec::forCodePage(kind.codePage);
    const QByteArray mark = kind.mark ? codec.bom().toByteArray() : QByteArray();
    if (text.isEmpty())
        return {};
    std::uniform_int_distribution<qsizetype> at(0, text.size() - 1);
    for (int attempt = 0; attempt < 50; ++attempt) {
        qsizetype start = text.indexOf(u'\n', at(random));
        while (start >= 0 && start < text.size() && text[start] == u'\n')
            ++start;
        if (start < 0 || start >= text.size())
            continue;
        // Line by line while whole lines fit, then character by character.
        QByteArray bytes = mark;
        QString taken;
        qsizetype i = start;
        while (i < text.size()) {
            qsizetype lineEnd = text.indexOf(u'\n', i);
            lineEnd = lineEnd < 0 ? text.size() : lineEnd + 1;
            const QString line = text.mid(i, lineEnd - i);
            const QByteArray encoded = codec.encode(line);
            if (bytes.size() + encoded.size() <= size) {
                bytes += encoded;
                taken += line;
                i = lineEnd;
                continue;
            }
            for (qsizetype k = 0; k < line.size(); ++k) {
                const qsizetype length = line[k].isHighSurrogate() ? 2 : 1;
                const QString one = line.mid(k, length);
                const QByteArray encodedOne = codec.encode(one);
                if (bytes.size() + encodedOne.size() > size)
                    break;
                bytes += encodedOne;
                taken += one;
                k += length - 1;
            }
            break;
        }
        const bool beyondAscii =
            std::any_of(taken.begin(), taken.end(), [](QChar c) { return c.unicode() >= 0x80; });
        if (beyondAscii && holds(codec, taken, bytes.sliced(mark.size())))
            return bytes;
    }
    return {};
}

} // namespace RealTextCorpus
