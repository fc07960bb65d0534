/*
 * Runs detectEncoding over realistic samples, each encoded, cut short or padded as real files are,
 * and checks the code page it picks and that it is confident. Every sample is built on demand by a
 * lambda from a few strings in several languages. A Codec for a code page turns those strings into
 * bytes. The same answer is required for each of several output code pages, with the locale code
 * page taken from the case.
 */
#include "merge/text/Codec.h"
#include "merge/text/EncodingDetection.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Chapter text as people write it, in several languages.
const QString kChinese =
    QStringLiteral("第十二章 归乡\r\n"
                   "天色渐渐暗了下来，他背着行李走在熟悉的小路上。路边的槐树还是老样子，"
                   "只是比记忆中矮了一些。村口的小卖部已经关门，窗户上贴着一张褪色的告示。\r\n"
                   "“回来了？”隔壁的王大妈从院子里探出头，笑着问道。\r\n");
const QString kJapanese =
    QStringLiteral("パッケージの一覧を更新しています。しばらくお待ちください。\r\n");
const QString kKorean = QStringLiteral("데비안 패키지 관리자가 새 버전을 설치하는 중입니다.\r\n");
const QString kTraditional = QStringLiteral("請向翻譯團隊報告錯誤");
const QString kSpanish = QStringLiteral("Detrás de la casa había un jardín pequeño.\r\n");
// A message catalogue's translations: symbols and full-width punctuation
// among the characters.
const QString kMessages = QStringLiteral("用法：%s [选项] <文件>…\n"
                                         "无法打开“%s”：%m\n"
                                         "警告：软件包 %s 的配置文件已被修改，是否保留？[Y/n]\n"
                                         "正在读取软件包列表… 完成\n");

QByteArray encoded(int codePage, const QString &text)
{
    return Codec::forCodePage(codePage).encode(text);
}

// Appends whole copies of the encoded text until at least the given byte count is reached, so the
// result ends on a complete copy and a later chopped() cuts into that copy's final characters.
QByteArray repeated(const QString &text, qsizetype bytes, int codePage)
{
    QByteArray all;
    while (all.size() < bytes)
        all += encoded(codePage, text);
    return all;
}

QByteArray asciiBanner()
{
    // 62 bytes of ASCII repeated 90 times gives 5580 bytes before any sample text follows.
    return QByteArray("This file is part of the collection. Redistribute it freely.\r\n")
        .repeated(90);
}

struct RealTextCase {
    const char *name;
    std::function<QByteArray()> bytes;
    // Passed to detectEncoding as its third argument; every case here uses 936.
    int localeCodePage;
    int codePage; // what the file is read in, confidently
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RealTextCase &c, std::ostream *os)
{
    *os << c.name;
}

class DetectsRealText : public ::testing::TestWithParam<RealTextCase> {};

// Whatever the output's encoding, the file is told and read the same.
TEST_P(DetectsRealText, readsTheFileInItsOwnEncodingWhateverTheOutputs)
{
    const RealTextCase &c = GetParam();
    const QByteArray bytes = c.bytes();
    for (const int box : {936, 1200, 1201, 20127, 65001, 65000}) {
        const DetectedEncoding found =
            detectEncoding(bytes, Codec::forCodePage(box), c.localeCodePage);
        // ASSERT ends this case at the first null codec, since the next line dereferences it.
        ASSERT_NE(found.codec, nullptr);
        EXPECT_EQ(found.codec->codePage(), c.codePage) << "output's code page " << box;
        EXPECT_TRUE(found.confident) << "output's code page " << box;
    }
}

// Each case holds a name, a byte builder, the locale code page and the code page detection must
// settle on. GBK input is expected as 54936, the GB18030 code page that also reads every GBK
// sequence. For example, kChinese ends in a two-byte full stop and CR LF, so chopped(3) in the GBK
// case drops the line break and half that character. In the last case every byte of the UTF-16LE
// text is below 0x80, and the lambda at the end makes each name the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    EncodingDetection, DetectsRealText,
    ::testing::Values(
        // A chapter split by size, its last character cut in two.
        RealTextCase{"utf8WithItsLastCharacterCut",
                     []() -> QByteArray { return encoded(65001, kChinese).chopped(1); }, 936,
                     65001},
        RealTextCase{"utf8WithAStrayByte",
                     []() -> QByteArray {
                         // 0xFF never occurs in valid UTF-8; at offset 30 it lands between two
                         // three-byte characters of the second line, so one invalid byte must not
                         // outweigh the rest.
                         QByteArray bytes = encoded(65001, kChinese);
                         return bytes.insert(30, '\xFF');
                     },
                     936, 65001},
        // Chapters in a code page split by size: the one cut character does
        // not hide the encoding of all the rest.
        RealTextCase{"gbkWithItsLastCharacterCut",
                     []() -> QByteArray { return repeated(kChinese, 2100, 936).chopped(3); }, 936,
                     54936},
        RealTextCase{"gbkMessagesWithTheirLastCharacterCut",
                     []() -> QByteArray { return repeated(kMessages, 2100, 936).chopped(2); }, 936,
                     54936},
        RealTextCase{"gb18030WithItsLastFourByteCharacterCut",
                     []() -> QByteArray {
                         // A no-break space takes four bytes in GB18030, so chopping two final
                         // bytes leaves half a four-byte character after at least 1000 bytes of
                         // whole text.
                         const QByteArray whole = repeated(kChinese, 1000, 54936)
                                                  + encoded(54936, QStringLiteral("完\u00A0"));
                         return whole.chopped(2);
                     },
                     936, 54936},
        RealTextCase{"big5WithItsLastCharacterCut",
                     []() -> QByteArray { return repeated(kTraditional, 400, 950).chopped(1); },
                     936, 950},
        RealTextCase{"shiftJisWithItsLastCharacterCut",
                     []() -> QByteArray { return repeated(kJapanese, 400, 932).chopped(3); }, 936,
                     932},
        // A no-break space, which GBK lacks, past the first 4 KiB.
        RealTextCase{"gbkTextWithACharacterBeyondGbkLate",
                     []() -> QByteArray {
                         // At least 5000 bytes of plain Chinese come first, so the no-break space
                         // sits beyond the first 4096 bytes.
                         return repeated(kChinese, 5000, 54936)
                                + encoded(54936, QStringLiteral("完\u00A0\r\n"));
                     },
                     936, 54936},
        RealTextCase{"gbkTextWithAPrivateUseCharacter",
                     []() -> QByteArray {
                         // U+E000 is a private use character; GB18030 covers all of Unicode, so it
                         // encodes this too, and the answer must stay 54936.
                         return repeated(kChinese, 1000, 54936)
                                + encoded(54936, QStringLiteral("\uE000\r\n"));
                     },
                     936, 54936},
        // 5 KB of ASCII before the first character beyond it.
        RealTextCase{
            "big5AfterAnAsciiBanner",
            []() -> QByteArray { return asciiBanner() + repeated(kTraditional, 200, 950); }, 936,
            950},
        RealTextCase{"westernAfterAnAsciiBanner",
                     []() -> QByteArray { return asciiBanner() + encoded(1252, kSpanish); }, 936,
                     1252},
        RealTextCase{"shiftJisNotUtf16", []() -> QByteArray { return encoded(932, kJapanese); },
                     936, 932},
        RealTextCase{"shiftJisKanaAloneNotUtf16",
                     []() -> QByteArray { return encoded(932, QStringLiteral("パッケージ")); }, 936,
                     932},
        RealTextCase{"eucKrNotGbk", []() -> QByteArray { return encoded(949, kKorean); }, 936, 949},
        RealTextCase{"eucKrNotGbkAtTwoKilobytes",
                     []() -> QByteArray { return repeated(kKorean, 2300, 949); }, 936, 949},
        RealTextCase{"eucJpNotGbk", []() -> QByteArray { return encoded(51932, kJapanese); }, 936,
                     51932},
        RealTextCase{"big5OfTwentyBytes", []() -> QByteArray { return encoded(950, kTraditional); },
                     936, 950},
        RealTextCase{"westernUtf8OnAChineseSystem",
                     []() -> QByteArray { return encoded(65001, kSpanish); }, 936, 65001},
        // French whose only bytes beyond ASCII are no-break spaces, as
        // before a unit or a colon; and French cut in its last word.
        RealTextCase{"cp1252WithOnlyNoBreakSpaces",
                     []() -> QByteArray {
                         // The literal is split after \xA0 because the following c, a hex digit,
                         // would otherwise join the escape; 0xA0 is the only byte above ASCII
                         // here.
                         return QByteArray("Ce fichier comprend une liste des sommes de controle "
                                           "MD5 (sous la forme de 32\xA0"
                                           "chiffres hexadecimaux) suivies du nom du fichier.");
                     },
                     936, 1252},
        RealTextCase{"cp1252CutInItsLastWord",
                     []() -> QByteArray {
                         // The split literals again keep \xE7 from taking in the hex digit a; the
                         // text ends on a lone \xE9, which in a multibyte code page could look
                         // like the start of a cut character.
                         return QByteArray("Si aucun de ces deux fichiers n'existe, seul le "
                                           "superutilisateur a le droit d'appeler at.\n"
                                           "La traduction fran\xE7"
                                           "aise de cette page de manuel a \xE9");
                     },
                     936, 1252},
        RealTextCase{"cp1252OnAChineseSystem",
                     []() -> QByteArray { return encoded(1252, kSpanish); }, 936, 1252},
        RealTextCase{"shortUtf16LeOfUnitsBelow80",
                     []() -> QByteArray { return encoded(1200, QStringLiteral("Debian 是10")); },
                     936, 1200}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
