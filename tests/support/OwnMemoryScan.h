#pragma once

#include "base/SecretBytes.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace lumavert::test {

// A server in a child process, so that what it reads of a request never lands in this process's
// memory. It answers every request on a connection with the same 200.
class ForkedServer
{
public:
    // Answers every request with `body`, a JSON 200.
    explicit ForkedServer(const QByteArray& body)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_listener, 8) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                  "Content-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        m_child = ::fork();
        if (m_child == 0)
            serve(m_listener, answer.constData(), std::size_t(answer.size()));
    }
    ~ForkedServer()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        ::close(m_listener);
    }
    QUrl endpoint() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)); }
    bool isListening() const { return m_port != 0 && m_child > 0; }

private:
    // Only system calls and the stack: the parent has threads.
    [[noreturn]] static void serve(int listener, const char* answer, std::size_t size)
    {
        for (;;) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            static char buffer[1 << 20];
            std::size_t held = 0;
            for (;;) {
                const ssize_t got = ::read(client, buffer + held, sizeof(buffer) - held);
                if (got <= 0)
                    break;
                held += std::size_t(got);
                const void* end = memmem(buffer, held, "\r\n\r\n", 4);
                if (!end)
                    continue;
                const std::size_t headEnd = std::size_t(static_cast<const char*>(end) - buffer) + 4;
                std::size_t bodyLength = 0;
                if (const void* at = memmem(buffer, headEnd, "Content-Length: ", 16))
                    bodyLength = std::strtoul(static_cast<const char*>(at) + 16, nullptr, 10);
                if (held < headEnd + bodyLength)
                    continue;
                if (::write(client, answer, size) < 0)
                    break;
                held = 0;
            }
            ::close(client);
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    pid_t m_child = -1;
};

struct Found
{
    quintptr address = 0;
    QByteArray region;
};

// Every place in this process's readable memory that holds `needle`, read through
// /proc/self/mem (which reads pages as they are, dump marks or not).
inline std::vector<Found> occurrences(QByteArrayView needle)
{
    constexpr std::size_t kChunk = 1 << 20;
    // The scan's own buffer holds what it read: it is left out and wiped.
    void* mapped
        = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return {};
    char* buffer = static_cast<char*>(mapped);
    const quintptr own = quintptr(buffer);
    std::vector<Found> found;
    QFile maps(QStringLiteral("/proc/self/maps"));
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (!maps.open(QIODevice::ReadOnly) || mem < 0)
        return {};
    const QList<QByteArray> lines = maps.readAll().split('\n');
    maps.close();
    const std::size_t overlap = std::size_t(needle.size()) - 1;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields.at(1).startsWith('r'))
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        const quintptr start = range.value(0).toULongLong(nullptr, 16);
        const quintptr end = range.value(1).toULongLong(nullptr, 16);
        const QByteArray name = fields.size() >= 6 ? fields.at(5) : QByteArray();
        if (start == own || name == "[vvar]" || name == "[vsyscall]")
            continue;
        for (quintptr at = start; at < end;) {
            const std::size_t want = std::min<std::size_t>(kChunk, end - at);
            const ssize_t got = ::pread(mem, buffer, want, off_t(at));
            if (got <= 0)
                break;
            for (const char* hit = buffer; (hit = static_cast<const char*>(memmem(hit,
                                                std::size_t(got) - std::size_t(hit - buffer),
                                                needle.data(), std::size_t(needle.size()))));
                 ++hit)
                found.push_back({ at + quintptr(hit - buffer), name });
            if (std::size_t(got) < want || at + std::size_t(got) >= end)
                break;
            at += std::size_t(got) - overlap;
        }
    }
    ::close(mem);
    explicit_bzero(buffer, kChunk);
    munmap(mapped, kChunk);
    return found;
}

inline std::string describe(const std::vector<Found>& found)
{
    std::string text;
    for (const Found& place : found)
        text += QStringLiteral("  0x%1 %2\n")
                    .arg(place.address, 0, 16)
                    .arg(QString::fromUtf8(place.region))
                    .toStdString();
    return text;
}

// A key made at random, so that no copy of it comes from the program's own text.
inline SecretBytes drawnKey()
{
    char drawn[39] = "AIza";
    static const char alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    unsigned char random[sizeof(drawn)] {};
    if (getrandom(random, sizeof(random), 0) != ssize_t(sizeof(random)))
        return {};
    for (std::size_t i = 4; i < sizeof(drawn) - 1; ++i)
        drawn[i] = alphabet[random[i] % 64];
    SecretBytes key(QByteArrayView(drawn, qsizetype(sizeof(drawn) - 1)));
    explicit_bzero(drawn, sizeof(drawn));
    explicit_bzero(random, sizeof(random));
    return key;
}

// The places outside the keyring's own pages that hold its key.
inline std::vector<Found> copiesBesides(const SecretBytes& keyring)
{
    const quintptr pages = quintptr(keyring.pages());
    std::vector<Found> stray;
    for (const Found& place : occurrences(keyring.view())) {
        if (place.address < pages || place.address >= pages + keyring.pageBytes())
            stray.push_back(place);
    }
    return stray;
}

} // namespace lumavert::test
