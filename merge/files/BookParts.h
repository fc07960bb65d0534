#pragma once

#include <QStringView>

#include <optional>

// The parts of a book that are not its numbered chapters, as file names and
// headings name them, and where each goes.
//
// A reader opens a book at its front matter and expects the author's closing
// words after the story, whatever language the system speaks; the collation
// would scatter them instead (后记 sorts before 第 under a code-point order,
// 番外 after 第 only under pinyin). So these words rank a name before or after
// the chapters, in the order of this enum, and only names of the same rank
// compare by their text.
enum class BookPart : unsigned char {
    Preface,      // 序言 前言 引言 自序 序, Preface, Foreword: the author speaks first
    Prologue,     // 序章 序幕 序曲 楔子 引子, Prologue: the story's own opening
    Chapter,      // everything else
    Epilogue,     // 尾声 终章 终卷, Epilogue: the story's own end, read straight after it
    Extra,        // 番外 外传, Extra, Side story: told after the story, by their numbers
    Afterword,    // 后记 跋, Afterword, Postscript: the author looks back
    AuthorsWords, // 完本感言 结局感言 作者的话, Author's note: the last page
};

struct PartWord {
    BookPart part;
    qsizetype length; // of the word in the text
};

// The part that the word starting at text[at] names, or nothing. Latin words
// match with letter case ignored and only as whole words ("Prologue 2",
// not "Prologues"); 序 alone too (序 but not 序列); the other Chinese words
// also when more follows (番外一, 后记二).
std::optional<PartWord> partWordAt(QStringView text, qsizetype at);

// Whether c begins a word of partWordAt, in either case.
bool beginsPartWord(QChar c);

// Whether text may begin with word (ending in 0), in small letters, letter
// case ignored:
// false only where one of text's ASCII characters differs from word's, as
// case folding beyond ASCII is not looked at ("ſ" is an "s" to it). Text
// that ends first may.
bool mayBeginWithWord(QStringView text, const char16_t *word);
// Whether text may begin with a Latin word of partWordAt, as mayBeginWithWord
// tells it.
bool mayBeginWithLatinPartWord(QStringView text);

// Whether text, blanks at its end aside, ends with 第, 卷 or a Chinese word
// of partWordAt: the words that a number written in Chinese numerals follows
// ("第十", "卷三", "番外一").
bool endsWithNumberLead(QStringView text);
