#include "base/SecretBytes.h"

#include "base/SecretMemory.h"
#include "tests/support/DumpableMemory.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace lumavert {
namespace {

// A key-shaped text made here, held only in undumped pages: the search must not find it in the
// test's own constants.
SecretBytes canary()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    char text[39];
    for (char& c : text)
        c = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)];
    SecretBytes secret(QByteArrayView(text, sizeof text));
    explicit_bzero(text, sizeof text);
    return secret;
}

TEST(SecretBytesTest, BytesLiveInPagesOfTheirOwnThatNoDumpHolds)
{
    const SecretBytes key = canary();
    ASSERT_EQ(key.size(), 39);
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(quintptr(key.pages()) % page, 0u);
    EXPECT_EQ(key.pageBytes(), page);
    const auto mapping = test::mappingOf(key.pages());
    ASSERT_TRUE(mapping);
    EXPECT_FALSE(mapping->dumped()) << mapping->flags.join(' ').toStdString();
    // The mapping is the holder's alone: it begins and ends on an undumped page.
    const auto last = test::mappingOf(static_cast<const char*>(key.pages()) + key.pageBytes() - 1);
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->dumped());

    const SecretBytes empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.pages(), nullptr);
    EXPECT_EQ(SecretBytes(QByteArrayView()).pages(), nullptr);
}

// The search is shown to find a key in ordinary memory, then not to find it once every way a
// key is held and handed on has run.
TEST(SecretBytesTest, NothingOfTheKeyStaysInMemoryADumpHolds)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is too large to scan";
#endif
    const SecretBytes key = canary();
    {
        QByteArray heap = key.toByteArray();
        ASSERT_TRUE(test::inDumpableMemory(key.view())) << "the search finds a heap copy";
        SecretMemory::wipe(heap);
    }
    EXPECT_FALSE(test::inDumpableMemory(key.view()));

    const std::vector<std::pair<const char*, std::function<SecretBytes()>>> journeys {
        { "copied", [&] { return key.copy(); } },
        { "moved twice",
            [&] {
                SecretBytes first = key.copy();
                SecretBytes second(std::move(first));
                SecretBytes third;
                third = std::move(second);
                return third;
            } },
        { "trimmed",
            [&] {
                // Built in one allocation, so no unwiped temporary is left behind.
                QByteArray padded;
                padded.reserve(key.size() + 3);
                padded.append("  ").append(key.view()).append('\n');
                SecretBytes trimmed = SecretBytes(padded).trimmed();
                SecretMemory::wipe(padded);
                return trimmed;
            } },
        { "from text typed in a field",
            [&] {
                QString typed = key.toString();
                SecretBytes encoded = SecretBytes::fromUtf16(typed);
                SecretMemory::wipe(typed);
                return encoded;
            } },
    };
    for (const auto& [name, journey] : journeys) {
        SCOPED_TRACE(name);
        SecretBytes held = journey();
        EXPECT_TRUE(held == key.view());
        EXPECT_FALSE(test::inDumpableMemory(key.view()));
        const void* pages = held.pages();
        held.clear();
        EXPECT_TRUE(held.isEmpty());
        EXPECT_EQ(held.pages(), nullptr);
        EXPECT_FALSE(test::mappingOf(pages) && !test::mappingOf(pages)->dumped())
            << "the pages are given back";
    }
    EXPECT_FALSE(test::inDumpableMemory(key.view()));
}

// A header handed to Qt is shared by every copy of its request: wiping it for all of them is
// what leaves no copy once the request is done, while a plain wipe leaves a sharer's bytes be
// and neither touches bytes that are not a heap allocation.
TEST(SecretBytesTest, ASharedWipeReachesEverySharerAndNoRawData)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is too large to scan";
#endif
    const SecretBytes key = canary();
    QByteArray header = key.toByteArray();
    const QByteArray sharer = header;
    SecretMemory::wipe(header);
    EXPECT_TRUE(sharer == key.view()) << "a plain wipe spares bytes still shared";

    QByteArray held = sharer;
    SecretMemory::wipeShared(held);
    EXPECT_TRUE(held.isNull());
    EXPECT_EQ(sharer, QByteArray(key.size(), '\0'));
    EXPECT_FALSE(test::inDumpableMemory(key.view()));

    const char outside[] = "not a heap allocation";
    QByteArray raw = QByteArray::fromRawData(outside, sizeof(outside) - 1);
    SecretMemory::wipeShared(raw);
    EXPECT_STREQ(outside, "not a heap allocation");
}

TEST(SecretBytesTest, TextAndTrimming)
{
    struct Case
    {
        QString text;
        QByteArray utf8;
        QByteArray trimmed;
    };
    const Case cases[] = {
        { QString(), QByteArray(), QByteArray() },
        { QStringLiteral("AIza-key"), "AIza-key", "AIza-key" },
        { QStringLiteral(" \t key with inner space \r\n"), " \t key with inner space \r\n",
            "key with inner space" },
        { QStringLiteral("   "), "   ", QByteArray() },
        { QStringLiteral("schl\u00fcssel \u2014 \U0001F511"),
            "schl\xc3\xbc"
            "ssel \xe2\x80\x94 \xf0\x9f\x94\x91",
            "schl\xc3\xbc"
            "ssel \xe2\x80\x94 \xf0\x9f\x94\x91" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8.toStdString());
        const SecretBytes secret = SecretBytes::fromUtf16(c.text);
        EXPECT_TRUE(secret == c.utf8);
        EXPECT_TRUE(secret.isValidUtf8());
        EXPECT_EQ(secret.toString(), c.text);
        EXPECT_TRUE(secret.trimmed() == c.trimmed);
    }
    EXPECT_FALSE(SecretBytes(QByteArrayView("\xff\xfe", 2)).isValidUtf8());
}

TEST(SecretBytesTest, JoinedPartsFollowEachOtherInPagesOfTheirOwn)
{
    const SecretBytes key = canary();
    const SecretBytes head
        = SecretBytes::joined({ "GET / HTTP/1.1\r\n", {}, "x-key: ", key.view(), "\r\n\r\n" });
    EXPECT_TRUE(head == "GET / HTTP/1.1\r\nx-key: " + key.toByteArray() + "\r\n\r\n");
    const auto mapping = test::mappingOf(head.pages());
    ASSERT_TRUE(mapping);
    EXPECT_FALSE(mapping->dumped());
    EXPECT_EQ(SecretBytes::joined({ {}, "" }).pages(), nullptr);
}

} // namespace
} // namespace lumavert
