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
#include <cstdint>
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

namespace detail {

// SHA-1 on the stack only, for a forked child that may not take the parent's locks.
inline void sha1(const unsigned char* data, std::size_t size, unsigned char out[20])
{
    std::uint32_t h[5] = { 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0 };
    const auto rotl = [](std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    const std::size_t padded = ((size + 9 + 63) / 64) * 64;
    for (std::size_t block = 0; block < padded; block += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            std::uint32_t word = 0;
            for (int b = 0; b < 4; ++b) {
                const std::size_t at = block + std::size_t(i * 4 + b);
                unsigned char byte = 0;
                if (at < size)
                    byte = data[at];
                else if (at == size)
                    byte = 0x80;
                else if (at >= padded - 8)
                    byte = static_cast<unsigned char>(
                        (std::uint64_t(size) * 8) >> ((padded - 1 - at) * 8));
                word = (word << 8) | byte;
            }
            w[i] = word;
        }
        for (int i = 16; i < 80; ++i)
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f = 0, k = 0;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    for (int i = 0; i < 20; ++i)
        out[i] = static_cast<unsigned char>(h[i / 4] >> (24 - (i % 4) * 8));
}

inline std::size_t base64(const unsigned char* data, std::size_t size, char* out)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t n = 0;
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t v = (std::uint32_t(data[i]) << 16)
            | (i + 1 < size ? std::uint32_t(data[i + 1]) << 8 : 0)
            | (i + 2 < size ? std::uint32_t(data[i + 2]) : 0);
        out[n++] = table[(v >> 18) & 63];
        out[n++] = table[(v >> 12) & 63];
        out[n++] = i + 1 < size ? table[(v >> 6) & 63] : '=';
        out[n++] = i + 2 < size ? table[v & 63] : '=';
    }
    return n;
}

} // namespace detail

// A web socket server in a child process (as ForkedServer): it answers the handshake, sends
// `reply` as a text message for each message it gets, and answers a close with a close.
class ForkedWebSocketServer
{
public:
    explicit ForkedWebSocketServer(const QByteArray& reply)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (reply.size() > 125
            || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_listener, 8) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_child = ::fork();
        if (m_child == 0)
            serve(m_listener, reply.constData(), std::size_t(reply.size()));
    }
    ~ForkedWebSocketServer()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        ::close(m_listener);
    }
    QUrl url(const char* path) const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)));
    }
    bool isListening() const { return m_port != 0 && m_child > 0; }

private:
    [[noreturn]] static void serve(int listener, const char* reply, std::size_t replySize)
    {
        for (;;) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            static unsigned char buffer[1 << 20];
            std::size_t held = 0;
            bool upgraded = false;
            for (;;) {
                const ssize_t got = ::read(client, buffer + held, sizeof(buffer) - held);
                if (got <= 0)
                    break;
                held += std::size_t(got);
                if (!upgraded) {
                    const void* end = memmem(buffer, held, "\r\n\r\n", 4);
                    if (!end)
                        continue;
                    const std::size_t headEnd
                        = std::size_t(static_cast<const unsigned char*>(end) - buffer) + 4;
                    const char* at = static_cast<const char*>(
                        memmem(buffer, headEnd, "Sec-WebSocket-Key: ", 19));
                    if (!at)
                        break;
                    at += 19;
                    unsigned char proof[64];
                    std::size_t keySize = 0;
                    while (keySize < 24 && at[keySize] != '\r')
                        ++keySize;
                    std::memcpy(proof, at, keySize);
                    std::memcpy(proof + keySize, "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", 36);
                    unsigned char digest[20];
                    detail::sha1(proof, keySize + 36, digest);
                    char answer[256] = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                       "Connection: Upgrade\r\nSec-WebSocket-Accept: ";
                    std::size_t n = std::strlen(answer);
                    n += detail::base64(digest, 20, answer + n);
                    std::memcpy(answer + n, "\r\n\r\n", 4);
                    if (::write(client, answer, n + 4) < 0)
                        break;
                    upgraded = true;
                    std::memmove(buffer, buffer + headEnd, held - headEnd);
                    held -= headEnd;
                }
                // Whole client frames (masked, lengths under 64 KiB).
                while (held >= 6) {
                    std::size_t size = buffer[1] & 0x7f;
                    std::size_t at = 2;
                    if (size == 126) {
                        size = (std::size_t(buffer[2]) << 8) | buffer[3];
                        at = 4;
                    }
                    if (held < at + 4 + size)
                        break;
                    const int opcode = buffer[0] & 0x0f;
                    std::memmove(buffer, buffer + at + 4 + size, held - at - 4 - size);
                    held -= at + 4 + size;
                    unsigned char frame[130];
                    if (opcode == 8) {
                        const unsigned char bye[4] = { 0x88, 2, 0x03, 0xe8 };
                        (void)!::write(client, bye, sizeof(bye));
                        break;
                    }
                    if (opcode == 1 || opcode == 2) {
                        frame[0] = 0x81;
                        frame[1] = static_cast<unsigned char>(replySize);
                        std::memcpy(frame + 2, reply, replySize);
                        (void)!::write(client, frame, replySize + 2);
                    }
                }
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

// The places that hold the key as UTF-16 text (a QString's form); the keyring holds none.
inline std::vector<Found> utf16Copies(const SecretBytes& keyring)
{
    // Made in pages of its own, which the scan then leaves out.
    SecretBytes needle;
    {
        char wide[256] {};
        const qsizetype size = std::min<qsizetype>(keyring.size(), sizeof(wide) / 2);
        for (qsizetype i = 0; i < size; ++i)
            wide[2 * i] = keyring.view()[i];
        needle = SecretBytes(QByteArrayView(wide, 2 * size));
        explicit_bzero(wide, sizeof(wide));
    }
    const quintptr pages = quintptr(needle.pages());
    std::vector<Found> stray;
    for (const Found& place : occurrences(needle.view())) {
        if (place.address < pages || place.address >= pages + needle.pageBytes())
            stray.push_back(place);
    }
    return stray;
}

} // namespace lumavert::test
