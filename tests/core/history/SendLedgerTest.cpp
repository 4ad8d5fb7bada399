#include "core/history/SendLedger.h"

#include <gtest/gtest.h>

#include <thread>

using namespace lumavert;

namespace {

const QString geminiHost = QStringLiteral("generativelanguage.googleapis.com");

SendScope scopeWith(std::optional<SendContext> context = std::nullopt)
{
    return SendScope(std::make_shared<SendLedger>(), std::move(context));
}

SendContext polishContext()
{
    SendContext context(QStringLiteral("polish"));
    context.textWords = 30;
    return context;
}

} // namespace

TEST(SendLedger, IdenticalRequestsInARowAreOneItem)
{
    SendScope polish = scopeWith(polishContext());
    SendScope ask = polish.withContext(SendContext(QStringLiteral("ask")));

    SendLedger::note(polish, geminiHost, QStringLiteral("gemini-2.5-flash"));
    SendLedger::note(polish, geminiHost, QStringLiteral("gemini-2.5-flash"));
    auto items = polish.ledger->snapshot();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].times, 2);

    polish.ledger->drain();
    SendLedger::note(polish, geminiHost, QStringLiteral("gemini-2.5-flash"));
    SendLedger::note(ask, geminiHost, QStringLiteral("gemini-2.5-flash"));
    SendLedger::note(polish, geminiHost, QStringLiteral("gemini-2.5-flash"));
    items = polish.ledger->drain();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].purpose, QStringLiteral("polish"));
    EXPECT_EQ(items[1].purpose, QStringLiteral("ask"));
    EXPECT_EQ(items[2].times, 1);
    EXPECT_TRUE(polish.ledger->snapshot().empty());
}

TEST(SendLedger, SendingAgainCountsTheLastItem)
{
    SendScope scope = scopeWith(polishContext());
    scope.ledger->countAgain(); // nothing recorded yet
    scope.ledger->setSearched(true);
    EXPECT_TRUE(scope.ledger->snapshot().empty());

    SendLedger::note(scope, geminiHost, QStringLiteral("m"));
    scope.ledger->countAgain();
    scope.ledger->setSearched(true);
    const auto items = scope.ledger->snapshot();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].times, 2);
    EXPECT_EQ(items[0].searched, true);
}

TEST(SendLedger, TextRequestWithoutContextOrLedger)
{
    SendScope scope = scopeWith();
    SendLedger::note(scope, std::nullopt, QStringLiteral("m"));
    SentItem expected(SentItem::Kind::text, QStringLiteral("unknown"), QStringLiteral("m"),
        QStringLiteral("text"));
    EXPECT_EQ(scope.ledger->snapshot(), (std::vector<SentItem> { expected }));

    // No ledger: nothing is recorded and nothing breaks.
    SendLedger::note(SendScope(), geminiHost, QStringLiteral("m"));
    SendLedger::noteTranscription(SendScope(), SentItem::Kind::audioUpload, geminiHost,
        QStringLiteral("m"), 3, 0, { QStringLiteral("a") });
}

TEST(SendLedger, ContextCountsAreCopiedAndZeroScreenFieldsLeftOut)
{
    SendContext context(QStringLiteral("agent"));
    context.textWords = 5;
    context.selectionWords = 7;
    context.vocabularyTerms = 2;
    context.windowNames = 1;
    context.spellingPairs = 3;
    SendScope scope = scopeWith(context);
    SendLedger::note(scope, geminiHost, QStringLiteral("m"));

    context.screenChars = 900;
    context.windowTitle = true;
    context.screenshots = 2;
    SendLedger::note(scope.withContext(context), geminiHost, QStringLiteral("m"));

    const auto items = scope.ledger->snapshot();
    ASSERT_EQ(items.size(), 2u);
    const QJsonObject plain = items[0].toJson();
    EXPECT_FALSE(plain.contains(QStringLiteral("screenChars")));
    EXPECT_FALSE(plain.contains(QStringLiteral("windowTitle")));
    EXPECT_FALSE(plain.contains(QStringLiteral("screenshots")));
    EXPECT_EQ(items[0].textWords, 5);
    EXPECT_EQ(items[0].selectionWords, 7);
    EXPECT_EQ(items[0].vocabularyTerms, 2);
    EXPECT_EQ(items[0].windowNames, 1);
    EXPECT_EQ(items[0].spellingPairs, 3);
    EXPECT_EQ(items[1].screenChars, 900);
    EXPECT_EQ(items[1].windowTitle, true);
    EXPECT_EQ(items[1].screenshots, 2);
}

TEST(SendLedger, TranscriptionHintsTakeTheirSourcesOrTitle)
{
    SendScope scope = scopeWith(polishContext());
    scope.ledger->setSources({ { QStringLiteral("Zoë"), QStringLiteral("calendar") } });
    SendLedger::noteTranscription(scope, SentItem::Kind::audioStream, geminiHost,
        QStringLiteral("live"), 12, 99,
        { QStringLiteral("Zoë"), QStringLiteral("Kubernetes"), QStringLiteral("zoë") });
    SendLedger::noteTranscription(
        scope, SentItem::Kind::audioUpload, std::nullopt, QStringLiteral("flash"), 4, 2, {});

    const auto items = scope.ledger->snapshot();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].purpose, QStringLiteral("transcribe"));
    EXPECT_EQ(items[0].vocabularyTerms, 12);
    EXPECT_EQ(items[0].windowNames, 3);
    EXPECT_EQ(items[0].hintSources,
        (QStringList {
            QStringLiteral("calendar"), QStringLiteral("title"), QStringLiteral("title") }));
    EXPECT_EQ(items[1].host, QStringLiteral("unknown"));
    EXPECT_EQ(items[1].windowNames, 2);
    EXPECT_FALSE(items[1].hints.has_value());
    EXPECT_FALSE(items[1].hintSources.has_value());
}

TEST(SendLedger, RecordsFromSeveralThreadsAreAllCounted)
{
    SendScope scope = scopeWith(polishContext());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&scope] {
            for (int i = 0; i < 500; ++i)
                SendLedger::note(scope, geminiHost, QStringLiteral("m"));
        });
    }
    int drained = 0;
    for (int i = 0; i < 100; ++i) {
        for (const SentItem& item : scope.ledger->drain())
            drained += item.times;
    }
    for (auto& thread : threads)
        thread.join();
    for (const SentItem& item : scope.ledger->drain())
        drained += item.times;
    EXPECT_EQ(drained, 2000);
}
