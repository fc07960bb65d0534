#pragma once

#include <QDateTime>
#include <QString>

// What a book says of itself in its package document.
struct BookMetadata {
    QString title;
    QString author;   // none when empty
    QString language; // a BCP 47 tag: "zh-CN"
    QDateTime modified;
};

// The user's language as a BCP 47 tag, from LC_ALL, else LC_MESSAGES, else
// LANG: "zh-CN" under zh_CN.UTF-8; "und" (undetermined) under C, POSIX or
// nothing set. Read anew on every call.
QString bookLanguage();
