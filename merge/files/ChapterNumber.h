#pragma once

#include "merge/files/BookParts.h"

#include <QByteArray>
#include <QStringView>

#include <optional>

// The numbers that chapter names and headings give themselves: "第十二章",
// "第12回", "卷三", "番外一", "Chapter 7", "第1.5章".

enum class NumberForm : unsigned char {
    AsciiDigits,
    FullWidthDigits,
    ChineseNumerals, // 上 中 下 too, where a heading numbers volumes with them
    RomanNumerals,   // after Chapter, Part...: "Chapter XII"
};

struct WrittenNumber {
    qsizetype start = 0;
    qsizetype end = 0; // one past its last character
    // Each part's value in decimal without leading zeros, the parts joined
    // by ".": "12", "1.5" (of "01.5"), "0".
    QByteArray value;
    NumberForm form = NumberForm::AsciiDigits;
    int leadingZeros = 0; // of all parts together
};

// The number that starts at text[at], or nothing. A run of digits, ASCII or
// full-width, is always one, with the parts that "." or "．" and more digits
// add ("1.5", "2.10": each part by its value, so 1 < 1.5 < 1.10 < 2). A run
// of Chinese numerals is one only where a chapter name writes a number: after
// 第, 卷 or a word of partWordAt (番外一), or before a counter (三卷, 十回),
// blanks between allowed ("第 十一 章"); elsewhere it is a word (一国).
std::optional<WrittenNumber> numberAt(QStringView text, qsizetype at);

// Whether c, standing after a number, counts what it numbers in a chapter
// name: 卷 回 节 節 部 篇 章 集 话 話 册 冊 季 幕.
bool isChapterCounter(QChar c);

struct ChapterHeading {
    BookPart part = BookPart::Chapter;
    std::optional<WrittenNumber> number;
    QStringView counter;      // 章, 回, 卷, "Chapter"...; empty when none is written
    qsizetype headEnd = 0;    // one past the heading's own words: part, number, counter
    qsizetype titleStart = 0; // where the title after the number begins
};

// The heading that a line or a file name opens with, blanks before it aside:
// 第 + number + counter ("第十二章 风雪": chapter 12 by 章, title at 风雪),
// 卷 + number ("卷三", "卷下"), a number and a counter ("十二回", "上卷"),
// Chapter, Vol, Volume, Book or Part + digits or Roman numerals ("Chapter 7:
// Snow", "Part IV"), or a word of partWordAt with or without a number
// ("番外一", "后记", "Epilogue"). 上 中 下 number volumes 1 to 3 only right
// after 卷 or before a counter. Nothing when the text opens otherwise
// ("风雪", "第一次", "2023年").
std::optional<ChapterHeading> chapterHeadingOf(QStringView text);

// False only when text, which begins with an ASCII letter, surely opens with
// none of the Latin words chapterHeadingOf reads (Chapter, Vol, Volume, Book,
// Part and those of partWordAt), told as mayBeginWithWord tells it.
bool mayOpenLatinHeading(QStringView text);

// Whether a text whose first character (blanks aside) is c may open with a
// heading: false only where chapterHeadingOf surely finds none. Lets a book
// look at every line of a big text.
bool mayOpenChapterHeading(QChar c);
