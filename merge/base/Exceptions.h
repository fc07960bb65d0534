#pragma once

#include <QString>

#include <exception>
#include <string>

// The family of failures the merge run catches and shows in its error box.
// Each carries the class name the user sees ("ClassName: ...") and a message.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    virtual QString className() const;
    const QString &message() const { return m_message; }
    // More about the failure, for a line below the message; often empty.
    virtual QString detail() const { return {}; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

class EFOpenError : public Exception {
public:
    // "Cannot open file "<path>". <system text>", the path as displayName shows it
    EFOpenError(const QString &path, int errorNumber);
    QString className() const override;
};

class EFCreateError : public Exception {
public:
    // "Cannot create file "<path>". <system text>", the path as displayName shows it
    EFCreateError(const QString &path, int errorNumber);
    // "Cannot create file "<path>". <reason>", for a refusal that is ours,
    // not the system's.
    EFCreateError(const QString &path, const QString &reason);
    QString className() const override;
};

class EWriteError : public Exception {
public:
    EWriteError();
    // The same message; the file and the system's reason go in detail().
    EWriteError(const QString &path, int errorNumber);
    QString className() const override;
    // "Output: <path>: <system text>", or empty when neither is known.
    QString detail() const override;
    int errorNumber() const { return m_errorNumber; }

private:
    QString m_path;
    int m_errorNumber = 0;
};

// A code-page converter that failed for a reason other than memory.
class EEncodingError : public Exception {
public:
    // "Cannot convert file "<path>" with <converter>: <ICU's error name>"; the
    // part about the file is left out while path is empty.
    EEncodingError(const QString &converter, const QString &reason, const QString &path = {});
    QString className() const override;
    // The same failure, naming path unless it names a file already.
    EEncodingError inFile(const QString &path) const;

private:
    QString m_converter;
    QString m_reason;
    QString m_path;
};

// Runs action; an EEncodingError from it that names no file yet names path.
template<class Action> auto namingFileInEncodingErrors(const QString &path, Action action)
{
    try {
        return action();
    } catch (const EEncodingError &failure) {
        throw failure.inFile(path);
    }
}

class EOutOfMemory : public Exception {
public:
    EOutOfMemory();
    QString className() const override;
};

// The system's text for errno, without the spaces, control characters and
// periods at its end.
QString systemErrorText(int errorNumber);

// "ClassName: " + class + CR + "Message: " + message, then CR + detail
// when there is one.
QString errorBoxText(const Exception &failure);
