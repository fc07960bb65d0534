/*
 * Builds the texts of the merge run's failures. Each constructor formats its message once, passing
 * paths through displayName so that kept bytes show as U+FFFD, and keeps a std::string copy for
 * what(). className gives the name the error box shows, and errorBoxText joins class, message and
 * any detail with CR. EEncodingError also stores its converter, reason and path, so that inFile
 * can rebuild the message naming a file once a caller knows it.
 */
#include "merge/base/Exceptions.h"

#include "merge/base/FilePath.h"

#include <cstring>

// m_what is built from m_message, not from message, which has been moved from by then; this works
// only because m_message is declared first.
Exception::Exception(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

QString Exception::className() const
{
    return QStringLiteral("Exception");
}

EFOpenError::EFOpenError(const QString &path, int errorNumber)
    : Exception(QStringLiteral("Cannot open file \"%1\". %2")
                    .arg(displayName(path), systemErrorText(errorNumber)))
{
}

QString EFOpenError::className() const
{
    return QStringLiteral("EFOpenError");
}

EFCreateError::EFCreateError(const QString &path, int errorNumber)
    : Exception(QStringLiteral("Cannot create file \"%1\". %2")
                    .arg(displayName(path), systemErrorText(errorNumber)))
{
}

EFCreateError::EFCreateError(const QString &path, const QString &reason)
    : Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(displayName(path), reason))
{
}

QString EFCreateError::className() const
{
    return QStringLiteral("EFCreateError");
}

EWriteError::EWriteError()
    : Exception(QStringLiteral("Stream write error"))
{
}

// The message stays the plain one; path and errno feed only detail().
EWriteError::EWriteError(const QString &path, int errorNumber)
    : EWriteError()
{
    m_path = path;
    m_errorNumber = errorNumber;
}

QString EWriteError::className() const
{
    return QStringLiteral("EWriteError");
}

QString EWriteError::detail() const
{
    // Errno 0 means no known system reason, so detail is empty and errorBoxText adds no line.
    if (m_errorNumber == 0)
        return {};
    return QStringLiteral("Output: ") + displayName(m_path) + QStringLiteral(": ")
           + systemErrorText(m_errorNumber);
}

EEncodingError::EEncodingError(const QString &converter, const QString &reason, const QString &path)
    : Exception(path.isEmpty() ? QStringLiteral("Cannot convert with %1: %2").arg(converter, reason)
                               : QStringLiteral("Cannot convert file \"%1\" with %2: %3")
                                     .arg(displayName(path), converter, reason))
    , m_converter(converter)
    , m_reason(reason)
    , m_path(path)
{
}

QString EEncodingError::className() const
{
    return QStringLiteral("EEncodingError");
}

EEncodingError EEncodingError::inFile(const QString &path) const
{
    // A name already set is kept, so nested namingFileInEncodingErrors calls report the innermost
    // file.
    return m_path.isEmpty() ? EEncodingError(m_converter, m_reason, path) : *this;
}

EOutOfMemory::EOutOfMemory()
    : Exception(QStringLiteral("Out of memory"))
{
}

QString EOutOfMemory::className() const
{
    return QStringLiteral("EOutOfMemory");
}

QString systemErrorText(int errorNumber)
{
    QString text = QString::fromLocal8Bit(std::strerror(errorNumber));
    // For example, "Permission denied.\n" becomes "Permission denied". A text made only of spaces
    // and periods ends empty.
    while (!text.isEmpty()) {
        const QChar last = text.back();
        if (last.unicode() > 0x20 && last != u'.')
            break;
        text.chop(1);
    }
    return text;
}

QString errorBoxText(const Exception &failure)
{
    // An empty detail adds no CR and leaves no blank last line.
    return QStringLiteral("ClassName: ") + failure.className() + u'\r' + QStringLiteral("Message: ")
           + failure.message()
           + (failure.detail().isEmpty() ? QString() : u'\r' + failure.detail());
}
