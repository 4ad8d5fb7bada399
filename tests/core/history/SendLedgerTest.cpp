#include "core/history/SendLedger.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

namespace {

class AttachReceipt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = QDir(dir.path()).filePath(QStringLiteral("recordings/20250304-091502-6F1C2D3E"));
        QDir().mkpath(folder);
        auto opened
            = HistoryStore::open(QDir(dir.path()).filePath(QStringLiteral("history.sqlite")),
                QDir(dir.path()).filePath(QStringLiteral("recordings")));
        ASSERT_TRUE(opened.has_value());
        store = *opened;
    }

    SessionMeta record(bool withWritingMode)
    {
        SessionMeta meta(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
            SessionMeta::Status::transcribing);
        if (withWritingMode)
            meta.writingMode = QStringLiteral("clean");
        return meta;
    }

    QByteArray fileBytes() const
    {
        QFile file(QDir(folder).filePath(QStringLiteral("meta.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString folder;
    std::shared_ptr<HistoryStore> store;
    SendLedger ledger;
};

SentItem askItem(int times = 1)
{
    SentItem item(SentItem::Kind::text, geminiHost, QStringLiteral("m"), QStringLiteral("ask"));
    item.times = times;
    return item;
}

} // namespace

TEST_F(AttachReceipt, NewReceiptIsPartialOnlyForRecordsFromBeforeReceipts)
{
    QStringList ids;
    for (bool withWritingMode : { false, true }) {
        const SessionMeta meta = record(withWritingMode);
        ids << SessionMeta::idText(meta.id);
        ASSERT_TRUE(meta.write(folder));
        ledger.record(askItem());
        ledger.attachReceipt(folder, *store);

        const auto back = SessionMeta::read(folder);
        ASSERT_TRUE(back && back->sent);
        EXPECT_EQ(back->sent->partial, !withWritingMode);
        EXPECT_EQ(back->sent->items, (std::vector<SentItem> { askItem() }));
        EXPECT_TRUE(ledger.snapshot().empty());
    }
    // Each attachment also updated the history row of its record.
    QStringList rowIds;
    for (const DictationRecord& row : store->unfinished())
        rowIds << row.id;
    rowIds.sort();
    ids.sort();
    EXPECT_EQ(rowIds, ids);
}

TEST_F(AttachReceipt, LaterWorkMergesIntoTheStoredReceipt)
{
    SessionMeta meta = record(true);
    meta.sent = DictationReceipt({ askItem(2) }, false, QStringLiteral("on-device/en_US"));
    ASSERT_TRUE(meta.write(folder));
    SentItem other = askItem();
    other.purpose = QStringLiteral("polish");
    ledger.record(askItem());
    ledger.record(other);
    ledger.attachReceipt(folder, *store);

    const auto back = SessionMeta::read(folder);
    ASSERT_TRUE(back && back->sent);
    EXPECT_EQ(back->sent->items, (std::vector<SentItem> { askItem(3), other }));
    EXPECT_EQ(back->sent->onDevice, QStringLiteral("on-device/en_US"));
}

TEST_F(AttachReceipt, NothingRecordedOrUnreadableRecordLeavesTheFileAlone)
{
    ASSERT_TRUE(record(false).write(folder));
    const QByteArray before = fileBytes();
    ledger.attachReceipt(folder, *store);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(store->unfinished().empty());

    QFile file(QDir(folder).filePath(QStringLiteral("meta.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ damaged");
    file.close();
    ledger.record(askItem());
    ledger.attachReceipt(folder, *store);
    EXPECT_EQ(fileBytes(), QByteArray("{ damaged"));
    EXPECT_TRUE(ledger.snapshot().empty()); // the drained items are dropped
}
