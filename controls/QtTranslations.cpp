/*
 * Installs, once per process, Qt's Chinese qtbase catalogue from Qt's translations folder, and
 * then a translator holding a few file-type texts that the catalogue lacks. Every call returns the
 * first call's result: whether the catalogue was found.
 */
#include "controls/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace {

// Texts of Qt 6 that its Chinese catalogue (6.4) lacks: they moved to a
// new context that the catalogue does not have yet.
class MissingQtTexts final : public QTranslator {
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Only that context is answered; every other text gets an empty string, so the lookup
        // moves on to the catalogue or the source text.
        if (std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        struct Text {
            const char *source;
            const char16_t *chinese;
        };
        static constexpr Text texts[] = {
            {"Folder", u"文件夹"},     {"File Folder", u"文件夹"}, {"Drive", u"驱动器"},
            {"File", u"文件"},         {"%1 File", u"%1 文件"},    {"Alias", u"替身"},
            {"Shortcut", u"快捷方式"},
        };
        for (const Text &text : texts) {
            if (std::strcmp(sourceText, text.source) == 0)
                return QString::fromUtf16(text.chinese);
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool installQtTranslations()
{
    static QTranslator qtTexts;
    static MissingQtTexts missing;
    static const bool loaded = [] {
        const bool found =
            qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (found)
            QCoreApplication::installTranslator(&qtTexts);
        // Qt asks the most recently installed translator first, so these texts are tried before
        // the catalogue's, even when the catalogue failed to load.
        QCoreApplication::installTranslator(&missing);
        return found;
    }();
    return loaded;
}
