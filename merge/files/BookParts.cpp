#include "merge/files/BookParts.h"

#include <array>
#include <vector>

namespace {

struct Word {
    const char16_t *text;
    BookPart part;
};

// Longer words before the shorter ones they begin with: 序章 before 序.
constexpr Word kWords[] = {
    {u"序言", BookPart::Preface},
    {u"前言", BookPart::Preface},
    {u"引言", BookPart::Preface},
    {u"自序", BookPart::Preface},
    {u"序章", BookPart::Prologue},
    {u"序幕", BookPart::Prologue},
    {u"序曲", BookPart::Prologue},
    {u"楔子", BookPart::Prologue},
    {u"引子", BookPart::Prologue},
    {u"序", BookPart::Preface},
    {u"尾声", BookPart::Epilogue},
    {u"尾聲", BookPart::Epilogue},
    {u"终章", BookPart::Epilogue},
    {u"終章", BookPart::Epilogue},
    // The last volume, named instead of numbered: read after the others.
    {u"终卷", BookPart::Epilogue},
    {u"終卷", BookPart::Epilogue},
    {u"番外", BookPart::Extra},
    {u"外传", BookPart::Extra},
    {u"外傳", BookPart::Extra},
    {u"后记", BookPart::Afterword},
    {u"後記", BookPart::Afterword},
    {u"跋", BookPart::Afterword},
    {u"完本感言", BookPart::AuthorsWords},
    {u"完结感言", BookPart::AuthorsWords},
    {u"完結感言", BookPart::AuthorsWords},
    {u"结局感言", BookPart::AuthorsWords},
    {u"結局感言", BookPart::AuthorsWords},
    {u"作者的话", BookPart::AuthorsWords},
    {u"作者的話", BookPart::AuthorsWords},
    {u"preface", BookPart::Preface},
    {u"foreword", BookPart::Preface},
    {u"introduction", BookPart::Preface},
    {u"prologue", BookPart::Prologue},
    {u"epilogue", BookPart::Epilogue},
    {u"extras", BookPart::Extra},
    {u"extra", BookPart::Extra},
    {u"side story", BookPart::Extra},
    {u"afterword", BookPart::Afterword},
    {u"postscript", BookPart::Afterword},
    {u"author's note", BookPart::AuthorsWords},
    {u"author’s note", BookPart::AuthorsWords},
    {u"authors note", BookPart::AuthorsWords},
};

bool isLatin(QChar c)
{
    return c.unicode() < 0x80;
}

// Latin words and the one-character 序 stand alone; the other Chinese words
// take what follows them.
bool needsWholeWord(QStringView word)
{
    return isLatin(word[0]) || word.size() == 1;
}

// c, an ASCII capital made small: the words are written in small letters.
char16_t foldedFirst(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
}

} // namespace

std::optional<PartWord> partWordAt(QStringView text, qsizetype at)
{
    const QStringView rest = text.sliced(at);
    if (rest.isEmpty())
        return std::nullopt;
    // Most text begins with none of the words: one look at the first letter
    // of each.
    const char16_t first = foldedFirst(rest.front());
    for (const Word &word : kWords) {
        if (word.text[0] != first)
            continue;
        const QStringView w(word.text);
        if (!rest.startsWith(w, Qt::CaseInsensitive))
            continue;
        if (needsWholeWord(w) && rest.size() > w.size() && rest[w.size()].isLetter())
            continue;
        return PartWord{word.part, w.size()};
    }
    return std::nullopt;
}

bool beginsPartWord(QChar c)
{
    const char16_t first = foldedFirst(c);
    for (const Word &word : kWords) {
        if (word.text[0] == first)
            return true;
    }
    return false;
}

bool endsWithNumberLead(QStringView text)
{
    while (!text.isEmpty() && (text.back().isSpace()))
        text.chop(1);
    if (text.endsWith(u'第') || text.endsWith(u'卷'))
        return true;
    for (const Word &word : kWords) {
        const QStringView w(word.text);
        if (!isLatin(w[0]) && text.endsWith(w))
            return true;
    }
    return false;
}

bool mayBeginWithWord(QStringView text, const char16_t *word)
{
    for (qsizetype i = 0; word[i] != 0 && i < text.size(); ++i) {
        if (!isLatin(text[i]))
            return true;
        if (foldedFirst(text[i]) != word[i])
            return false;
    }
    return true;
}

bool mayBeginWithLatinPartWord(QStringView text)
{
    // The Latin words by their first letter: a line is compared with the few
    // that begin as it does, as books' lines are looked at one by one.
    static const std::array<std::vector<const char16_t *>, 26> byLetter = [] {
        std::array<std::vector<const char16_t *>, 26> words;
        for (const Word &word : kWords) {
            if (word.text[0] >= u'a' && word.text[0] <= u'z')
                words[std::size_t(word.text[0] - u'a')].push_back(word.text);
        }
        return words;
    }();
    if (text.isEmpty())
        return true;
    const char16_t first = foldedFirst(text.front());
    if (first < u'a' || first > u'z')
        return false;
    for (const char16_t *word : byLetter[std::size_t(first - u'a')]) {
        if (mayBeginWithWord(text, word))
            return true;
    }
    return false;
}
