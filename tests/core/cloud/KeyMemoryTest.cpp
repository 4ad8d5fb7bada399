#include "tests/core/cloud/GeminiTestSupport.h"

#include <QFile>
#include <QNetworkProxy>

#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace lumavert::test {
namespace {

// A server in a child process, so that what it reads of a request never lands in this process's
// memory. It answers every request on a connection with the same 200.
class ForkedServer
{
public:
    ForkedServer()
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
        const QByteArray body = generateAnswer(QStringLiteral("fine"));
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
std::vector<Found> occurrences(QByteArrayView needle)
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

std::string describe(const std::vector<Found>& found)
{
    std::string text;
    for (const Found& place : found)
        text += QStringLiteral("  0x%1 %2\n")
                    .arg(place.address, 0, 16)
                    .arg(QString::fromUtf8(place.region))
                    .toStdString();
    return text;
}

// After each kind of request the key is left only where the keyring's read holds it.
TEST(KeyMemory, NoCopyOfTheKeyOutlivesItsRequests)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is too large to scan";
#endif
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ForkedServer server;
    ASSERT_TRUE(server.isListening());

    // Made here at random, so no copy of it comes from the program's own text.
    char drawn[39] = "AIza";
    static const char alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    unsigned char random[sizeof(drawn)];
    ASSERT_EQ(getrandom(random, sizeof(random), 0), ssize_t(sizeof(random)));
    for (std::size_t i = 4; i < sizeof(drawn) - 1; ++i)
        drawn[i] = alphabet[random[i] % 64];
    const SecretBytes keyring(QByteArrayView(drawn, qsizetype(sizeof(drawn) - 1)));
    explicit_bzero(drawn, sizeof(drawn));
    explicit_bzero(random, sizeof(random));
    const auto insideKeyring = [&](const Found& place) {
        const quintptr pages = quintptr(keyring.pages());
        return place.address >= pages && place.address < pages + keyring.pageBytes();
    };

    FakeClock clock;
    auto client = std::make_unique<GeminiClient>(
        [&keyring] { return std::optional(keyring.copy()); }, clock);
    struct Road
    {
        const char* label;
        std::function<bool()> run;
    };
    const QString model = QStringLiteral("gemini-test");
    const std::vector<Road> roads {
        { "a cleanup's POST",
            [&] {
                return bool(
                    Running(client->cleanup(QStringLiteral("hi"), model, server.endpoint(), 30))
                        .result());
            } },
        { "a key check's GET",
            [&] {
                return Running(client->validateKey(server.endpoint())).result()
                    == GeminiClient::KeyCheck::valid();
            } },
        { "a second POST on the kept connection",
            [&] {
                return bool(Running(
                    client->generateText(QStringLiteral("again"), model, server.endpoint(), 30))
                                .result());
            } },
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.label);
        ASSERT_TRUE(road.run());
        const std::vector<Found> found = occurrences(keyring.view());
        std::vector<Found> stray;
        std::copy_if(found.begin(), found.end(), std::back_inserter(stray),
            [&](const Found& place) { return !insideKeyring(place); });
        EXPECT_EQ(found.size() - stray.size(), 1u) << "the scan sees the keyring's own copy";
        EXPECT_TRUE(stray.empty()) << stray.size() << " copies left:\n" << describe(stray);
    }
    client.reset();
    EXPECT_EQ(occurrences(keyring.view()).size(), 1u);
}

} // namespace
} // namespace lumavert::test
