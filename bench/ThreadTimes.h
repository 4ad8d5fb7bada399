#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <map>

namespace lumavert::bench {

// Every time a thread of the process ran is a context switch, voluntary or not, in
// /proc/<pid>/task/*/status; run time per thread in nanoseconds from .../schedstat, finer than
// the clock ticks of /proc/<pid>/stat. Threads that end between two samples drop out.
struct ThreadTimes
{
    QString name;
    long long switches = 0;
    long long runNs = 0;
};

inline std::map<qint64, ThreadTimes> threadTimes(qint64 pid)
{
    std::map<qint64, ThreadTimes> threads;
    const QString folder = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadTimes times;
        QFile status(folder + u'/' + tid + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                times.name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.startsWith("voluntary_ctxt_switches:")
                || line.startsWith("nonvoluntary_ctxt_switches:"))
                times.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        QFile schedstat(folder + u'/' + tid + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            times.runNs = schedstat.readAll().split(' ').value(0).toLongLong();
        threads[tid.toLongLong()] = times;
    }
    return threads;
}

} // namespace lumavert::bench
