/*
 * Tests that SelectedEncoding accepts only the exact box names, case and spacing included, and
 * falls back to Ansi for anything else, including an empty name. Also tests that errorBoxText
 * joins "ClassName:" and "Message:" with a lone CR, for an error built from a path and errno and
 * for EOutOfMemory.
 */
#include "merge/base/Exceptions.h"
#include "merge/text/Encoding.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cerrno>

struct EncodingCase {
    const char *boxText;
    Encoding expected;
};

// Lets a failing case print as its quoted box text.
void PrintTo(const EncodingCase &c, std::ostream *os)
{
    *os << '"' << c.boxText << '"';
}

class SelectedEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(SelectedEncodingTest, matchesNamesExactlyElseAnsi)
{
    EXPECT_EQ(SelectedEncoding(QString::fromUtf8(GetParam().boxText)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SelectedEncodingTest,
    ::testing::Values(EncodingCase{"ANSI", Encoding::Ansi},
                      EncodingCase{"Unicode", Encoding::Unicode},
                      EncodingCase{"Unicode big endian", Encoding::UnicodeBigEndian},
                      EncodingCase{"ASCII", Encoding::Ascii}, EncodingCase{"UTF-8", Encoding::Utf8},
                      EncodingCase{"UTF-7", Encoding::Utf7}, EncodingCase{"utf-8", Encoding::Ansi},
                      EncodingCase{"", Encoding::Ansi}, EncodingCase{"UTF-8 ", Encoding::Ansi},
                      EncodingCase{"unicode", Encoding::Ansi}));

TEST(ExceptionsTest, errorBoxTextNamesClassAndMessageOnTwoLines)
{
    // ENOENT adds the system text after the quoted path.
    const EFCreateError failure(QStringLiteral("/no/such/folder/all.txt"), ENOENT);
    EXPECT_EQ(errorBoxText(failure),
              QStringLiteral("ClassName: EFCreateError\rMessage: Cannot create file "
                             "\"/no/such/folder/all.txt\". No such file or directory"));
    EXPECT_EQ(errorBoxText(EOutOfMemory()),
              QStringLiteral("ClassName: EOutOfMemory\rMessage: Out of memory"));
}
