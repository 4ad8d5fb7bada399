#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lumavert::test {

// One mapping of this process as /proc/self/smaps lists it.
struct Mapping
{
    quintptr start = 0;
    quintptr end = 0;
    QByteArray permissions;
    // The file mapped, or the kernel's name ("[heap]"); empty for anonymous memory.
    QByteArray name;
    QByteArrayList flags;

    bool readable() const { return permissions.startsWith('r'); }
    // "dd": the kernel leaves the mapping out of a core dump.
    bool dumped() const { return !flags.contains("dd"); }
};

inline QList<Mapping> mappings(qint64 pid = 0)
{
    QList<Mapping> found;
    QFile smaps(
        pid > 0 ? QStringLiteral("/proc/%1/smaps").arg(pid) : QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.startsWith("VmFlags:")) {
            if (!found.isEmpty())
                found.last().flags = line.mid(8).simplified().split(' ');
            continue;
        }
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash <= 0 || space < dash)
            continue;
        bool startOk = false;
        bool endOk = false;
        Mapping mapping;
        mapping.start = line.left(dash).toULongLong(&startOk, 16);
        mapping.end = line.mid(dash + 1, space - dash - 1).toULongLong(&endOk, 16);
        if (!startOk || !endOk)
            continue;
        mapping.permissions = line.mid(space + 1, 4);
        // Address, permissions, offset, device and inode come before the name.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5)
            mapping.name = fields.mid(5).join(' ');
        found.append(mapping);
    }
    return found;
}

inline std::optional<Mapping> mappingOf(const void* address)
{
    const auto at = quintptr(address);
    for (const Mapping& mapping : mappings())
        if (at >= mapping.start && at < mapping.end)
            return mapping;
    return std::nullopt;
}

// Whether `needle` occurs anywhere a core dump of this process would hold: every readable
// mapping without "dd", read through /proc/self/mem. The needle must itself live in undumped
// pages (a SecretBytes), or the search finds the needle.
inline bool inDumpableMemory(QByteArrayView needle)
{
    const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0 || needle.isEmpty())
        return false;
    // The window is undumped too, so what it last read is never found again.
    constexpr std::size_t window = 1 << 20;
    auto* buffer = static_cast<char*>(
        mmap(nullptr, window, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (buffer == MAP_FAILED) {
        close(memory);
        return false;
    }
    madvise(buffer, window, MADV_DONTDUMP);
    const std::size_t overlap = std::size_t(needle.size()) - 1;
    bool found = false;
    for (const Mapping& mapping : mappings()) {
        if (found)
            break;
        if (!mapping.readable() || !mapping.dumped())
            continue;
        for (quintptr at = mapping.start; at < mapping.end && !found;) {
            const std::size_t want = std::min<std::size_t>(window, mapping.end - at);
            const ssize_t got = pread(memory, buffer, want, off_t(at));
            if (got <= 0)
                break;
            found = memmem(buffer, std::size_t(got), needle.data(), std::size_t(needle.size()))
                != nullptr;
            // Overlapping windows, so a needle across two of them is seen.
            const std::size_t step = std::size_t(got) > overlap ? std::size_t(got) - overlap : 1;
            at += step;
        }
    }
    explicit_bzero(buffer, window);
    munmap(buffer, window);
    close(memory);
    return found;
}

// One place another process holds a needle, with what comes just before it there: enough to
// tell a header's bytes from a buffer of the needle alone.
struct Occurrence
{
    quintptr address = 0;
    Mapping mapping;
    QByteArray before;

    std::string describe() const
    {
        QByteArray shown;
        for (const char c : before)
            shown += (c >= 0x20 && c < 0x7f) ? QByteArray(1, c)
                                             : QByteArray("\\x") + QByteArray::number(uchar(c), 16);
        return QByteArray::number(qulonglong(address), 16).toStdString() + " in "
            + (mapping.name.isEmpty() ? QByteArray("anonymous") : mapping.name).toStdString()
            + (mapping.dumped() ? "" : " (undumped)") + " after \"" + shown.toStdString() + "\"";
    }
};

// Every readable place of process `pid` that holds `needle`, dumped or not, read through its
// /proc/PID/mem as a debugger of the same user would.
inline QList<Occurrence> occurrencesIn(qint64 pid, QByteArrayView needle)
{
    QList<Occurrence> found;
    QFile memory(QStringLiteral("/proc/%1/mem").arg(pid));
    if (needle.isEmpty() || !memory.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return found;
    constexpr qsizetype window = 1 << 20;
    constexpr qsizetype context = 24;
    const qsizetype overlap = needle.size() - 1;
    QByteArray buffer(window, Qt::Uninitialized);
    for (const Mapping& mapping : mappings(pid)) {
        if (!mapping.readable() || mapping.name == "[vvar]")
            continue;
        for (quintptr at = mapping.start; at < mapping.end;) {
            const qint64 want = qint64(std::min<quintptr>(window, mapping.end - at));
            const ssize_t got = pread(memory.handle(), buffer.data(), std::size_t(want), off_t(at));
            if (got <= 0)
                break;
            const QByteArrayView read(buffer.constData(), got);
            for (qsizetype hit = read.indexOf(needle); hit >= 0;
                 hit = read.indexOf(needle, hit + 1)) {
                const qsizetype from = std::max<qsizetype>(0, hit - context);
                found.append(
                    { at + quintptr(hit), mapping, read.sliced(from, hit - from).toByteArray() });
            }
            if (got <= overlap)
                break;
            at += quintptr(got - overlap);
        }
    }
    return found;
}

} // namespace lumavert::test
