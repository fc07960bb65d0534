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
    QString className() const override;
};

class EWriteError : public Exception {
public:
    EWriteError();
    QString className() const override;
};

class EOutOfMemory : public Exception {
public:
    EOutOfMemory();
    QString className() const override;
};

// The system's text for errno, without the spaces, control characters and
// periods at its end.
QString systemErrorText(int errorNumber);

// "ClassName: " + class + CR + "Message: " + message
QString errorBoxText(const Exception &failure);
