#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>

#include <sys/resource.h>

// The address sanitizer reserves terabytes of shadow memory: no limit on the
// address space can be set under it.
#if defined(__SANITIZE_ADDRESS__)
#define TXTMERGE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TXTMERGE_UNDER_ASAN 1
#endif
#endif

// Limits this process's address space to what it has mapped now and extra
// bytes more; false when that cannot be done. For a child (ChildProcess.h).
inline bool limitAddressSpaceToMappedPlus(qint64 extra)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    qint64 mappedKb = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            mappedKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = rlim_t(mappedKb * 1024 + extra);
    return mappedKb > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}
