#pragma once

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
// the address space or the heap when that is lower.
qint64 defaultMemoryBudget();
// Where spill files go by default: $TMPDIR, else the output's folder when
// given, else /tmp.
QString defaultSpillFolder(const QString &outputFolder);
