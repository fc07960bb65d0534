#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

// An ordered list of UTF-16 lines that keeps duplicates, held compactly for
// files of tens of millions of lines: all characters in one buffer and the
// end of each line as an offset into it, never a string per line.
class LineList {
public:
    class const_iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::forward_iterator_tag;
        using value_type = QStringView;
        using difference_type = std::ptrdiff_t;
        using reference = QStringView;
        using pointer = void;

        const_iterator() = default;
        QStringView operator*() const { return m_list->at(m_index); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator &other) const = default;

    private:
        friend class LineList;
        const_iterator(const LineList *list, qsizetype index)
            : m_list(list)
            , m_index(index)
        {
        }
        const LineList *m_list = nullptr;
        qsizetype m_index = 0;
    };

    qsizetype count() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    // For loops that visit lines in an order the caches cannot guess: where
    // line i is recorded, and then its text, fetched ahead of their use.
    void prefetchBounds(qsizetype i) const { __builtin_prefetch(m_ends.data() + (i ? i - 1 : 0)); }
    void prefetchText(qsizetype i) const { __builtin_prefetch(at(i).data()); }
    QStringView at(qsizetype i) const
    {
        const qsizetype start = i ? m_ends[i - 1] : 0;
        return QStringView(m_text.constData() + start, m_ends[i] - start);
    }
    QStringView operator[](qsizetype i) const { return at(i); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count()); }
    // All characters of all lines, one after the other.
    qsizetype characterCount() const { return m_text.size(); }

    void append(QStringView line);
    void append(const LineList &other);
    // Frees the memory as well.
    void clear();
    // Room for this many lines and characters in all, as std::vector::reserve.
    void reserve(qsizetype lines, qsizetype chars);

    // Stable sort; less compares two lines as QStringView.
    template<class Less> void sort(Less less);
    // The new content is the lines at these indices, in this order.
    void keepOnly(std::span<const qsizetype> indices);

private:
    friend void splitIntoLines(QStringView text, LineList &out);
    static qsizetype splitInto(const char16_t *source, qsizetype size, char16_t *destination,
                               qsizetype base, std::vector<qsizetype> &ends);
    std::vector<qsizetype> identityOrder() const;

    QString m_text;
    std::vector<qsizetype> m_ends;
};

// Appends the lines of text: CR LF, a lone CR and a lone LF each end a line
// (so LF CR ends two), a break at the very end adds no empty line, and the
// first NUL ends the text. text must not point into out.
void splitIntoLines(QStringView text, LineList &out);

template<class Less> void LineList::sort(Less less)
{
    std::vector<qsizetype> order = identityOrder();
    std::stable_sort(order.begin(), order.end(),
                     [this, &less](qsizetype a, qsizetype b) { return less(at(a), at(b)); });
    keepOnly(order);
}
