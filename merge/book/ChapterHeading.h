#pragma once

#include <QByteArrayView>
#include <QStringView>

// Whether a line of a text is the heading of a chapter, by the numbering of
// the chapter order: 第十二章 风雪, 第12回, 卷三, Chapter 12, 序章, 番外一,
// with or without a title after it. A heading is short and ends no
// sentence; blanks around it do not count. One rule for every book, here.
bool isChapterHeading(QStringView line);

// False only for lines that isChapterHeading surely refuses, told from the
// UTF-8 bytes of a text that begins with the line and may go on after its
// CR or LF, without decoding them: too long, or beginning with a character
// that begins no heading. Lets a book look at every line of a big text.
bool mayBeChapterHeading(QByteArrayView utf8Text);
