/*
 * Table-drives IniTextToInteger, which turns an INI value's text into a qint32 or returns the
 * caller's default. Each NumberCase holds the text, the default and the expected result. The three
 * instantiations cover decimal text, hex text with a 0x, x or $ prefix, and text that must fall
 * back to the default.
 */
#include "IniHelper/IniNumber.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct NumberCase {
    const char16_t *text;
    qint32 defaultValue;
    qint32 expected;
};

void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.text).toStdString() << "\" default " << c.defaultValue;
}

class IniTextToIntegerTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(IniTextToIntegerTest, readsTheNumberRule)
{
    const NumberCase &c = GetParam();
    EXPECT_EQ(IniTextToInteger(QStringView(c.text), c.defaultValue), c.expected);
}

// Written as a sum because 2147483648 does not fit an int, so the literal -2147483648 would not
// have type qint32.
constexpr qint32 Min = -2147483647 - 1;
constexpr qint32 Max = 2147483647;

// Decimal text takes one optional sign, leading spaces and leading zeros, and must fit qint32:
// "2147483648" with default 0 gives 0, and twenty nines with default 5 give 5.
INSTANTIATE_TEST_SUITE_P(
    Decimal, IniTextToIntegerTest,
    ::testing::Values(NumberCase{u"3", 0, 3}, NumberCase{u"0", 7, 0}, NumberCase{u"-1", 0, -1},
                      NumberCase{u"+7", 0, 7}, NumberCase{u"-0", 7, 0}, NumberCase{u"007", 0, 7},
                      NumberCase{u"   42", 0, 42}, NumberCase{u"  -42", 0, -42},
                      NumberCase{u"2147483647", 0, Max}, NumberCase{u"-2147483648", 0, Min},
                      NumberCase{u"99999999999999999999", 5, 5}, NumberCase{u"2147483648", 0, 0},
                      NumberCase{u"-2147483649", 0, 0}));

// Hex text is read as 32 unsigned bits and then taken as qint32, so "$FFFFFFFF" is -1 and
// "-$FFFFFFFF" is -(-1) = 1, while "-$80000000" wraps back to Min. Leading zeros don't count
// toward the limit, but "$100000000" gives the default 9.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, IniTextToIntegerTest,
    ::testing::Values(NumberCase{u"0x3", 0, 3}, NumberCase{u"0X3", 0, 3}, NumberCase{u"$3", 0, 3},
                      NumberCase{u"x3", 0, 3}, NumberCase{u"X3", 0, 3}, NumberCase{u"$1f", 0, 31},
                      NumberCase{u"$1F", 0, 31}, NumberCase{u"-$1", 0, -1},
                      NumberCase{u"-0x10", 0, -16}, NumberCase{u"+x10", 0, 16},
                      NumberCase{u" 0x10", 0, 16}, NumberCase{u"  $10", 0, 16},
                      NumberCase{u"$FFFFFFFF", 0, -1}, NumberCase{u"0xffffffff", 0, -1},
                      NumberCase{u"$7FFFFFFF", 0, Max}, NumberCase{u"$80000000", 0, Min},
                      NumberCase{u"-$80000000", 0, Min}, NumberCase{u"-$FFFFFFFF", 0, 1},
                      NumberCase{u"$000000001", 0, 1}, NumberCase{u"$100000000", 9, 9}));

// The whole text must be a number: a tab, a trailing space, a second sign, a sign after the
// prefix, a bare prefix, a decimal point, an exponent or non-ASCII digits all give the default.
INSTANTIATE_TEST_SUITE_P(
    NotANumber, IniTextToIntegerTest,
    ::testing::Values(NumberCase{u"", 4, 4}, NumberCase{u" ", 4, 4}, NumberCase{u"3a", 0, 0},
                      NumberCase{u"1x", 1, 1}, NumberCase{u"true", 1, 1}, NumberCase{u"42 ", 0, 0},
                      NumberCase{u"\t3", 0, 0}, NumberCase{u"- 3", 0, 0}, NumberCase{u"--3", 0, 0},
                      NumberCase{u"+-3", 0, 0}, NumberCase{u"+", 4, 4}, NumberCase{u"-", 4, 4},
                      NumberCase{u"$", 4, 4}, NumberCase{u"x", 4, 4}, NumberCase{u"0x", 4, 4},
                      NumberCase{u"0x-3", 4, 4}, NumberCase{u"0x 3", 4, 4},
                      NumberCase{u"0xx3", 4, 4}, NumberCase{u"$-3", 4, 4}, NumberCase{u"$g", 4, 4},
                      NumberCase{u"3.0", 4, 4}, NumberCase{u"1e3", 4, 4},
                      NumberCase{u"\uFF13", 4, 4}, NumberCase{u"\u0663", 4, 4}));

} // namespace
