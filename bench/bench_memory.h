#pragma once

#include "../tests/common/peak_memory.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>


namespace velmora::timing {

// A figure of /proc/self/status in KiB ("VmHWM:" the peak resident size);
// -1 when it cannot be read.
inline qint64 memoryKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The peak resident size counts from here on (Linux resets it on request),
// after the memory freed so far went back to the system.
inline void resetPeak() { velmora::testing::resetPeakMemory(); }

// How the peak grew from a smaller run to a larger one, per added row: a
// writer whose memory stays flat in its rows grows by little more than the
// rows' share of the database's cache.
inline void printPeakGrowth(const char* what, qint64 smallRows, double smallPeakMb, qint64 largeRows,
                            double largePeakMb)
{
    const double perRow = largeRows > smallRows ? (largePeakMb - smallPeakMb) * 1048576.0 / double(largeRows - smallRows)
                                                : 0.0;
    std::printf("%s: peak %.0f MB at %lld rows, %.0f MB at %lld rows: %+.0f bytes per added row "
                "(target at most 1024)\n",
                what, smallPeakMb, smallRows, largePeakMb, largeRows, perRow);
}

} // namespace velmora::timing
