#pragma once

// The merge run writing a book: the run's fixture with the output called
// all.epub, the locale pinned, and the book read back.
#include "MergeRunTest.h"

#include "merge/text/Codec.h"
#include "support/EpubReading.h"

#include <QRegularExpression>

#include <optional>

class BookRunTest : public MergeRunTest {
protected:
    void SetUp() override
    {
        MergeRunTest::SetUp();
        m_settings.extension = QStringLiteral(".epub");
        m_settings.textEncoding = Encoding::Utf8;
        if (qEnvironmentVariableIsSet("LC_ALL"))
            m_oldLocale = qgetenv("LC_ALL");
        pinLocale("zh_CN.UTF-8");
    }
    void TearDown() override
    {
        if (m_oldLocale)
            qputenv("LC_ALL", *m_oldLocale);
        else
            qunsetenv("LC_ALL");
    }
    static void pinLocale(const char *locale) { qputenv("LC_ALL", locale); }

    static QByteArray encoded(int codePage, const QString &text, bool mark = false)
    {
        const Codec &codec = Codec::forCodePage(codePage);
        return (mark ? codec.bom().toByteArray() : QByteArray()) + codec.encode(text);
    }

    QString bookPath() const { return path(QStringLiteral("all.epub")); }
    QList<ZipEntry> book() const { return zipEntries(bookPath()); }
    QByteArray entry(QByteArrayView name) const { return zipEntry(book(), name); }
    QStringList page(int number) const
    {
        const QByteArray name = "EPUB/chapter" + QByteArray::number(number) + ".xhtml";
        return pageBody(entry(name));
    }
    // The table of contents as the navigation document links it, one line
    // per entry, indented by its depth: "  chapter2.xhtml 第一章".
    QStringList contents() const
    {
        QStringList lines;
        const QString nav = QString::fromUtf8(entry("EPUB/nav.xhtml"));
        static const QRegularExpression link(
            QStringLiteral(R"re(( *)<li><a href="([^"]+)">([^<]*)</a>)re"));
        for (auto match = link.globalMatch(nav); match.hasNext();) {
            const auto found = match.next();
            // The top level's items are indented by two.
            lines.append(QString((found.capturedLength(1) - 2) / 2, u' ') + found.captured(2) + u' '
                         + found.captured(3));
        }
        return lines;
    }
    QString identifier() const
    {
        static const QRegularExpression id(QStringLiteral("<dc:identifier[^>]*>([^<]+)<"));
        return id.match(QString::fromUtf8(entry("EPUB/package.opf"))).captured(1);
    }

    std::optional<QByteArray> m_oldLocale;
};
