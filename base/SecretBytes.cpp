#include "base/SecretBytes.h"

#include <QStringEncoder>

#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace lumavert {
namespace {

std::size_t pageSize()
{
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

SecretBytes::SecretBytes(QByteArrayView bytes)
{
    allocate(bytes.size());
    if (m_size > 0)
        std::memcpy(m_data, bytes.data(), std::size_t(m_size));
}

SecretBytes SecretBytes::fromUtf16(QStringView text)
{
    SecretBytes secret;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    secret.allocate(encoder.requiredSpace(text.size()));
    if (secret.m_data)
        secret.m_size = encoder.appendToBuffer(secret.m_data, text) - secret.m_data;
    return secret;
}

SecretBytes SecretBytes::joined(std::initializer_list<QByteArrayView> parts)
{
    qsizetype size = 0;
    for (const QByteArrayView part : parts)
        size += part.size();
    SecretBytes secret;
    secret.allocate(size);
    char* at = secret.m_data;
    for (const QByteArrayView part : parts) {
        if (part.isEmpty())
            continue;
        std::memcpy(at, part.data(), std::size_t(part.size()));
        at += part.size();
    }
    return secret;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, 0))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        clear();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    clear();
}

SecretBytes SecretBytes::trimmed() const
{
    QByteArrayView bytes = view();
    while (!bytes.isEmpty() && isAsciiSpace(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isAsciiSpace(bytes.back()))
        bytes.chop(1);
    return SecretBytes(bytes);
}

void SecretBytes::clear()
{
    if (!m_data)
        return;
    // The compiler may drop a plain memset of memory about to be unmapped.
    explicit_bzero(m_data, m_mapped);
    munlock(m_data, m_mapped);
    munmap(m_data, m_mapped);
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
}

// A mapping of its own, so that the mark covers these bytes and nothing else's: the heap's
// pages are shared with every other allocation and go into any dump.
void SecretBytes::allocate(qsizetype size)
{
    clear();
    if (size <= 0)
        return;
    const std::size_t page = pageSize();
    const std::size_t mapped = (std::size_t(size) + page - 1) / page * page;
    void* pages = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    // Without the mark the bytes would be in any dump a core handler writes: no secret there.
    if (madvise(pages, mapped, MADV_DONTDUMP) != 0) {
        munmap(pages, mapped);
        throw std::bad_alloc();
    }
    // Out of swap where the memory lock allows; the mark is what matters for dumps.
    mlock(pages, mapped);
    m_data = static_cast<char*>(pages);
    m_size = size;
    m_mapped = mapped;
}

} // namespace lumavert
