#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstdint>

// Whether a line of a text is the heading of a chapter: a short line that
// ends no sentence and opens with a heading as the chapter order reads names
// (chapterHeadingOf: 第十二章 风雪, 第12回, 卷三, 上卷, Chapter XII, 序章,
// 番外一, 后记), its title set off by a blank or a mark, or straight after
// the counter of 第 and 卷 (第一章风雪). Blanks around it do not count.
bool isChapterHeading(QStringView line);

// False only for lines that isChapterHeading surely refuses, told from the
// UTF-8 bytes of a text that begins with the line and may go on after its
// CR or LF, without decoding them: too long, beginning with a character that
// begins no heading, or ending a sentence (a full stop in it, a comma, a
// question or an exclamation mark at its end). Lets a book look at every
// line of a big text.
bool mayBeChapterHeading(QByteArrayView utf8Text);

// The characters a heading may begin with (mayOpenChapterHeading), one bit
// per character of the Basic Multilingual Plane, the lowest bit of word 0
// for U+0000: a line is looked at by one test.
using HeadingStarts = std::array<std::uint64_t, 0x10000 / 64>;
const HeadingStarts &headingStarts();
