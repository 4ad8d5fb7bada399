#include "core/meetings/MeetingNotesClient.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/OwnMemoryScan.h"

#include <QNetworkProxy>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// The meeting notes' requests leave no copy of the key behind, UTF-8 or UTF-16: neither the
// request's header, the text the HTTP client wrote, nor the key handed between requests.
TEST(MeetingNotesKeyMemory, NoCopyOfTheKeyOutlivesAQuestion)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is too large to scan";
#endif
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ForkedServer server(generateAnswer(QStringLiteral("the answer")));
    ASSERT_TRUE(server.isListening());
    const SecretBytes keyring = drawnKey();
    ASSERT_FALSE(keyring.isEmpty());

    FakeClock clock;
    auto client = std::make_unique<MeetingNotesClient>(
        server.endpoint(), [&keyring] { return std::optional(keyring.copy()); }, clock);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto answer = Running(client->generateText(QStringLiteral("question"), std::nullopt,
                                        60, { QStringLiteral("m") }, QStringLiteral("low")))
                                .result();
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, QStringLiteral("the answer"));
        const std::vector<Found> stray = copiesBesides(keyring);
        EXPECT_TRUE(stray.empty()) << stray.size() << " copies left:\n" << describe(stray);
        const std::vector<Found> wide = utf16Copies(keyring);
        EXPECT_TRUE(wide.empty()) << wide.size() << " UTF-16 copies left:\n" << describe(wide);
    }
}

} // namespace
} // namespace lumavert::test
