#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// SIZE as sort -S reads it: a whole number with an optional suffix: b for
// bytes, K (the default), M, G, T for powers of 1024, % for a share of
// physical memory. Nothing when it is not one, or is zero.
std::optional<qint64> parseMemorySize(QStringView text);
// Bytes of physical memory; 0 when unknown.
qint64 physicalMemory();
// A quarter of physical memory (of 4 GiB when unknown), or of the limit on
// the address space or the heap, or of the control group's memory limit,
// where that is lower.
qint64 defaultMemoryBudget();
// The lowest memory limit set on the control groups that the lines of
// /proc/self/cgroup (selfCgroup) name, or on any group above them, with the
// groups' file systems mounted under root: memory.max in version 2,
// memory.limit_in_bytes in version 1. None where no limit is set or none can
// be read. Containers limit memory this way, unseen by the other limits.
std::optional<qint64> controlGroupMemoryLimit(const QByteArray &selfCgroup, const QString &root);
// The least duplicate removal is given, whatever it is asked: room for its
// buffers (a file read in pieces, the spill file, the merge of the runs) and
// for runs long enough that merging them does not take many passes. Shown in
// --help.
constexpr qint64 kMemoryBudgetFloor = qint64(1) << 20;
// The budget a run keeps to when asked for asked bytes (0 for the default),
// raised to the floor.
qint64 memoryBudgetFor(qint64 asked);
// Where spill files go by default: $TMPDIR, else the output's folder when
// given, else /tmp.
QString defaultSpillFolder(const QString &outputFolder);
