/*
 * Tests two locale helpers. localeBaseName cuts a locale name down to its language and territory.
 * userLocaleName picks the locale name that a category takes from the environment.
 */
#include "merge/text/UserLocale.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(LocaleBaseName, keepsLanguageAndTerritoryOnly)
{
    const struct {
        const char *name;
        const char *base;
    } cases[] = {
        {"zh_CN.UTF-8", "zh_CN"},
        {"zh_CN.GB18030@pinyin", "zh_CN"},
        {"de_DE@euro", "de_DE"},
        {"sr_RS@latin.UTF-8", "sr_RS"},
        {"C.UTF-8", "C"},
        {"ja", "ja"},
        {"", ""},
    };
    // The cases put the modifier before or after the codeset, so the name must be cut at whichever
    // comes first; an empty name stays empty.
    for (const auto &c : cases)
        EXPECT_EQ(localeBaseName(c.name), QByteArray(c.base)) << c.name;
}

// The order the C library reads them in: LC_ALL over the category over LANG,
// an empty variable counting as unset.
TEST(UserLocaleName, takesLcAllThenTheCategoryThenLang)
{
    const ScopedEnv lcAll("LC_ALL", "");
    const ScopedEnv lcCollate("LC_COLLATE", "");
    const ScopedEnv lang("LANG", "");
    // With all three variables set empty, no name is found; each qputenv then sets a variable of
    // higher rank.
    EXPECT_EQ(userLocaleName("LC_COLLATE"), QByteArray());
    qputenv("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(userLocaleName("LC_COLLATE"), QByteArray("fr_FR.UTF-8"));
    qputenv("LC_COLLATE", "sv_SE.UTF-8");
    EXPECT_EQ(userLocaleName("LC_COLLATE"), QByteArray("sv_SE.UTF-8"));
    // LC_COLLATE applies only to its own category, so LC_CTYPE still falls back to LANG.
    EXPECT_EQ(userLocaleName("LC_CTYPE"), QByteArray("fr_FR.UTF-8"));
    qputenv("LC_ALL", "zh_CN.UTF-8");
    EXPECT_EQ(userLocaleName("LC_COLLATE"), QByteArray("zh_CN.UTF-8"));
}

} // namespace
