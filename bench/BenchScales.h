#pragma once

// What the read benchmarks share: the --scales= and --files= flags, medians
// of timings, the process's resident memory, and the line per read that gives
// how ours grew from the smallest scale to the largest.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace trelvo::bench {

using Clock = std::chrono::steady_clock;

inline double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// CPU time of the whole process (every thread, the database worker included),
// in microseconds: what the work costs, without the waits for a core that a
// shared machine adds to the wall-clock times.
inline double processCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// A line of the process's status in kB: "VmHWM" (peak resident), "VmRSS".
// 0 where there is no /proc.
inline qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Takes --scales=a,b,… and --files=DIR out of the arguments, leaving the rest
// for Google Benchmark.
inline void takeScaleFlags(int &argc, char **argv, QList<double> &scales, QString &filesDir)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--scales="))) {
            scales.clear();
            for (const QString &part : arg.mid(9).split(QLatin1Char(',')))
                scales << part.toDouble();
            continue;
        }
        if (arg.startsWith(QLatin1String("--files="))) {
            filesDir = arg.mid(8);
            QDir().mkpath(filesDir);
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
}

// Medians of ours in milliseconds, by read name and scale.
using Medians = std::map<std::pair<QString, double>, double>;

inline void printGrowth(const QStringList &names, const Medians &medians, const QList<double> &scales)
{
    if (scales.size() < 2)
        return;
    const double low = *std::min_element(scales.begin(), scales.end());
    const double high = *std::max_element(scales.begin(), scales.end());
    for (const QString &name : names) {
        const auto a = medians.find({name, low});
        const auto b = medians.find({name, high});
        if (a != medians.end() && b != medians.end() && a->second > 0 && b->second > 0)
            std::printf("growth %s: x%g -> x%g, ours %.2f ms -> %.2f ms (x%.1f)\n", qPrintable(name), low,
                        high, a->second, b->second, b->second / a->second);
    }
}

} // namespace trelvo::bench
