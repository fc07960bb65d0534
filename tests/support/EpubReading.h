#pragma once

// Reading back a book a test made: its entries in archive order, the
// headers of its first entry, and the verdict of the EPUB validator.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <minizip/unzip.h>

#include <utility>

struct ZipEntry {
    QByteArray name;
    QByteArray bytes;
    int method = -1; // 0 stored, 8 deflated
    bool operator==(const ZipEntry &) const = default;
};

// Every entry of the archive at path, in order; empty when it is no archive.
inline QList<ZipEntry> zipEntries(const QString &path)
{
    QList<ZipEntry> entries;
    unzFile zip = unzOpen64(path.toLocal8Bit().constData());
    if (!zip)
        return entries;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[512] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        ZipEntry entry{name, QByteArray(qsizetype(info.uncompressed_size), '\0'),
                       int(info.compression_method)};
        const int read = unzReadCurrentFile(zip, entry.bytes.data(), unsigned(entry.bytes.size()));
        unzCloseCurrentFile(zip);
        if (read != entry.bytes.size())
            break;
        entries.append(entry);
    }
    unzClose(zip);
    return entries;
}

// The entry called name, or "<missing>".
inline QByteArray zipEntry(const QList<ZipEntry> &entries, QByteArrayView name)
{
    for (const ZipEntry &entry : entries) {
        if (entry.name == name)
            return entry.bytes;
    }
    return QByteArrayLiteral("<missing>");
}

// The paragraphs and headings of a page, one per line, tags kept: what a
// reader shows of it.
inline QStringList pageBody(const QByteArray &page)
{
    const QString text = QString::fromUtf8(page);
    const qsizetype start = text.indexOf(u"<body>");
    const qsizetype end = text.indexOf(u"</body>");
    if (start < 0 || end < start)
        return {QStringLiteral("<no body>")};
    return text.mid(start + 6, end - start - 6).split(u'\n', Qt::SkipEmptyParts);
}

// What epubcheck says of the book at path: empty when it reports no error
// and no warning, else its report.
inline QString epubcheckProblems(const QString &path)
{
    const QString jar = QStringLiteral(TXTMERGE_EPUBCHECK_JAR);
    if (!jar.endsWith(u".jar"))
        return QStringLiteral("epubcheck is missing: run scripts/setup.sh --test");
    QProcess check;
    // The validator is a Java program; a quick start matters more than
    // the compiler's best code for one small book.
    check.start(QStringLiteral("java"),
                {QStringLiteral("-XX:TieredStopAtLevel=1"), QStringLiteral("-XX:+UseSerialGC"),
                 QStringLiteral("-jar"), jar, QStringLiteral("--failonwarnings"), path});
    if (!check.waitForFinished(280'000))
        return QStringLiteral("epubcheck did not finish: ") + check.errorString();
    const QString report =
        QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0
        || !report.contains(u"No errors or warnings detected."))
        return report;
    return {};
}
