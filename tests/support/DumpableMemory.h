#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QFile>

#include <cstring>
#include <optional>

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
    QByteArrayList flags;

    bool readable() const { return permissions.startsWith('r'); }
    // "dd": the kernel leaves the mapping out of a core dump.
    bool dumped() const { return !flags.contains("dd"); }
};

inline QList<Mapping> mappings()
{
    QList<Mapping> found;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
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

} // namespace lumavert::test
