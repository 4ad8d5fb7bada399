#include "app/context/CorrectionWatcher.h"

#include "core/foundation/DictionaryStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/history/HistoryStore.h"
#include "core/history/SendLedger.h"
#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSpellChecker.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Node = FakeAccessibilityReader::Node;

// Answers every prompt with one canned reply, or fails.
class CannedModel final : public TextModel
{
public:
    explicit CannedModel(std::optional<QString> reply)
        : m_reply(std::move(reply))
    {
    }
    QCoro::Task<Result> generate(QString prompt, Call call) override
    {
        prompts.append(prompt);
        // As the real clients do: what is sent is noted in the call's ledger.
        SendLedger::note(call.send, QStringLiteral("model.example"), QStringLiteral("lite"));
        sent.push_back(call.send);
        if (!m_reply)
            co_return tl::make_unexpected(WritingToolsError::other(QStringLiteral("offline")));
        co_return *m_reply;
    }
    QCoro::Task<Result> generate(QString prompt, std::vector<ModelImage>, Call call) override
    {
        return generate(std::move(prompt), std::move(call));
    }
    QStringList prompts;
    std::vector<SendScope> sent;

private:
    std::optional<QString> m_reply;
};

class CorrectionWatcherTest : public ::testing::Test
{
protected:
    CorrectionWatcherTest()
    {
        defaults = test::freshDefaults();
        spelling->addLanguage(QStringLiteral("en_US"),
            { QStringLiteral("talk"), QStringLiteral("to"), QStringLiteral("the"),
                QStringLiteral("team"), QStringLiteral("quixotic") });
        Node field;
        field.role = Accessibility::Role::textField;
        reader->add(QStringLiteral("field"), field);
    }

    CorrectionWatcher makeWatcher(std::shared_ptr<TextModel> model = nullptr)
    {
        CorrectionWatcher::Dependencies d;
        d.reader = reader;
        d.spelling = spelling;
        d.clock = &clock;
        d.learnWords = [this] { return learnWords; };
        if (model)
            d.model = [model] { return model; };
        d.languages = { QStringLiteral("en-US") };
        return CorrectionWatcher(d);
    }

    // The dictation put `inserted` into a field that held `before` + `after`.
    AccessibleTextInserter::Receipt insert(
        const QString& before, const QString& inserted, const QString& after)
    {
        reader->changeText(QStringLiteral("field"), before + inserted + after);
        return { FakeAccessibilityReader::element(QStringLiteral("field")), 9, before + after,
            before + inserted + after, clock.now() };
    }
    void userTypes(const QString& text) { reader->changeText(QStringLiteral("field"), text); }
    void seconds(int count)
    {
        for (int i = 0; i < count; ++i)
            clock.advance(1s);
    }
    QStringList terms() const
    {
        QStringList list;
        for (const auto& entry : DictionaryStore::entries())
            list.append(entry.term);
        return list;
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> defaults;
    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
    std::shared_ptr<FakeSpellChecker> spelling = std::make_shared<FakeSpellChecker>();
    FakeClock clock;
    bool learnWords = true;
};

TEST_F(CorrectionWatcherTest, NoWatchForWhitespaceOrWithLearningOff)
{
    auto watcher = makeWatcher();
    watcher.watch(insert(QStringLiteral("Hello"), QStringLiteral("  \n"), QString()));
    EXPECT_FALSE(watcher.isWatching());
    learnWords = false;
    watcher.watch(insert(QString(), QStringLiteral("talk to the korvex team"), QString()));
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_EQ(reader->watchCount(), 0);
}

TEST_F(CorrectionWatcherTest, AnUntouchedFieldEndsTheWatchAfterAMinuteWithNothingLearned)
{
    auto watcher = makeWatcher();
    watcher.watch(insert(QString(), QStringLiteral("talk to the korvex team"), QString()));
    ASSERT_TRUE(watcher.isWatching());
    EXPECT_EQ(reader->watchCount(), 1);
    seconds(59);
    EXPECT_TRUE(watcher.isWatching());
    seconds(1);
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_EQ(reader->watchCount(), 0);
    EXPECT_TRUE(terms().isEmpty());
}

TEST_F(CorrectionWatcherTest, LearnsAMadeUpNameOnceTheUserStopsEditing)
{
    auto watcher = makeWatcher();
    QStringList learned;
    QObject::connect(
        &watcher, &CorrectionWatcher::learned, [&](const QStringList& words) { learned = words; });
    int changes = 0;
    const auto observer = NotificationCenter::defaultCenter().observe(
        CorrectionWatcher::dictionaryChanged, [&](const QVariant&) { ++changes; });

    watcher.watch(insert(
        QStringLiteral("Note: "), QStringLiteral("talk to the korvex team"), QStringLiteral(".")));
    seconds(2);
    userTypes(QStringLiteral("Note: talk to the Korvex team."));
    seconds(4);
    EXPECT_TRUE(watcher.isWatching());
    userTypes(QStringLiteral("Note: talk to the Corvex team."));
    seconds(4);
    EXPECT_TRUE(watcher.isWatching());
    seconds(1);
    EXPECT_FALSE(watcher.isWatching());
    ASSERT_TRUE(test::spinUntil([&] { return !learned.isEmpty(); }, 2000));
    EXPECT_EQ(learned, (QStringList { QStringLiteral("Corvex") }));
    EXPECT_EQ(terms(), (QStringList { QStringLiteral("Corvex") }));
    EXPECT_EQ(changes, 1);
    NotificationCenter::defaultCenter().remove(observer);
}

TEST_F(CorrectionWatcherTest, AClearedChatFieldLearnsAtOnceFromTheLastText)
{
    auto watcher = makeWatcher();
    watcher.watch(insert(QString(), QStringLiteral("talk to the korvex team"), QString()));
    userTypes(QStringLiteral("talk to the Corvex team"));
    userTypes(QString());
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_TRUE(test::spinUntil([&] { return terms() == QStringList { "Corvex" }; }, 2000));
}

TEST_F(CorrectionWatcherTest, TextChangedBeforeTheDictationTeachesNothing)
{
    auto watcher = makeWatcher();
    watcher.watch(
        insert(QStringLiteral("Hi, "), QStringLiteral("talk to the korvex team"), QString()));
    userTypes(QStringLiteral("Hey, talk to the Corvex team"));
    watcher.finishNow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_TRUE(terms().isEmpty());
}

TEST_F(CorrectionWatcherTest, LocalSpellingDecidesWithoutAKey)
{
    struct Case
    {
        const char* what;
        QString said;
        QString fixed;
        QStringList learned;
    };
    const Case cases[] = {
        { "a made-up name the dictionary lacks", QStringLiteral("talk to the korvex team"),
            QStringLiteral("talk to the zorvex team"), { QStringLiteral("zorvex") } },
        { "a rare but correct word", QStringLiteral("talk to the quixotik team"),
            QStringLiteral("talk to the quixotic team"), {} },
        { "another script in lower case", QStringLiteral("talk to the корвес team"),
            QStringLiteral("talk to the корвекс team"), {} },
        { "another script with a capital inside", QStringLiteral("talk to the корвес team"),
            QStringLiteral("talk to the КорВекс team"), { QStringLiteral("КорВекс") } },
    };
    for (const Case& item : cases) {
        defaults = test::freshDefaults();
        auto watcher = makeWatcher();
        watcher.watch(insert(QString(), item.said, QString()));
        userTypes(item.fixed);
        watcher.finishNow();
        if (watcher.learning())
            test::spinUntil([&] { return watcher.learning()->isReady(); }, 2000);
        EXPECT_EQ(terms(), item.learned) << item.what;
    }
}

TEST_F(CorrectionWatcherTest, TheModelDecidesWhenAsked)
{
    struct Case
    {
        const char* what;
        std::optional<QString> reply;
        QStringList learned;
    };
    const Case cases[] = {
        { "accepted", QStringLiteral("{\"accepted\": [\"Corvex\"]}"),
            { QStringLiteral("Corvex") } },
        { "an empty list accepts nothing", QStringLiteral("{\"accepted\": []}"), {} },
        { "a failed request falls back to the local judgement", std::nullopt,
            { QStringLiteral("Corvex") } },
    };
    for (const Case& item : cases) {
        defaults = test::freshDefaults();
        auto model = std::make_shared<CannedModel>(item.reply);
        auto watcher = makeWatcher();
        watcher.setModel([model] { return model; });
        watcher.watch(insert(QString(), QStringLiteral("talk to the korvex team"), QString()));
        userTypes(QStringLiteral("talk to the Corvex team"));
        watcher.finishNow();
        ASSERT_TRUE(watcher.learning()) << item.what;
        ASSERT_TRUE(test::spinUntil([&] { return watcher.learning()->isReady(); }, 2000));
        EXPECT_EQ(terms(), item.learned) << item.what;
        EXPECT_EQ(model->prompts.size(), 1) << item.what;
    }
}

TEST_F(CorrectionWatcherTest, TheModelQuestionJoinsTheReceiptOfTheDictationItLearnsFrom)
{
    QTemporaryDir dir;
    const QString recordings = dir.filePath(QStringLiteral("recordings"));
    const QString folder = recordings + QStringLiteral("/session");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto opened = HistoryStore::open(dir.filePath(QStringLiteral("history.sqlite")), recordings);
    ASSERT_TRUE(opened.has_value());
    const std::shared_ptr<HistoryStore> history = *opened;
    SessionMeta meta(QUuid::createUuid(), clock.now(), SessionMeta::Status::inserted);
    meta.writingMode = QStringLiteral("polished");
    ASSERT_TRUE(meta.write(folder));

    auto model = std::make_shared<CannedModel>(QStringLiteral("{\"accepted\": [\"Corvex\"]}"));
    auto watcher = makeWatcher(model);
    watcher.setHistory(history);
    watcher.watch(insert(QString(), QStringLiteral("talk to the korvex team"), QString()), folder);
    userTypes(QStringLiteral("talk to the Corvex team"));
    watcher.finishNow();
    ASSERT_TRUE(watcher.learning());
    ASSERT_TRUE(test::spinUntil([&] { return watcher.learning()->isReady(); }, 2000));

    ASSERT_EQ(model->sent.size(), 1u);
    ASSERT_TRUE(model->sent[0].isBound());
    ASSERT_TRUE(model->sent[0].context.has_value());
    EXPECT_EQ(model->sent[0].context->purpose, QStringLiteral("learn words"));
    EXPECT_EQ(model->sent[0].context->textWords, 1);
    const auto stored = SessionMeta::read(folder);
    ASSERT_TRUE(stored && stored->sent);
    ASSERT_EQ(stored->sent->items.size(), 1u);
    EXPECT_EQ(stored->sent->items[0].purpose, QStringLiteral("learn words"));
    EXPECT_EQ(stored->sent->items[0].textWords, 1);
}

TEST_F(CorrectionWatcherTest, AnUnlearnedWordIsNeverLearnedAgain)
{
    DictionaryStore::learn(QStringLiteral("Corvex"));
    auto watcher = makeWatcher();
    watcher.unlearn(QStringLiteral("corvex"));
    EXPECT_TRUE(terms().isEmpty());
    watcher.watch(insert(QString(), QStringLiteral("talk to the korvex team"), QString()));
    userTypes(QStringLiteral("talk to the Corvex team"));
    watcher.finishNow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(terms().isEmpty());
}

TEST_F(CorrectionWatcherTest, AWordInTheDictionaryInAnotherCaseIsNotAddedAgain)
{
    DictionaryStore::add(QStringLiteral("CorVex"));
    auto watcher = makeWatcher();
    watcher.watch(insert(QString(), QStringLiteral("talk to the korvex team"), QString()));
    userTypes(QStringLiteral("talk to the corvex team"));
    watcher.finishNow();
    QCoreApplication::processEvents();
    EXPECT_EQ(terms(), (QStringList { QStringLiteral("CorVex") }));
}

// A field that tells its changes is read when it tells one, not every second: an untouched field
// is not read at all until the watch's minute is up.
TEST_F(CorrectionWatcherTest, AFieldThatTellsItsChangesIsReadOnlyWhenItDoes)
{
    auto watcher = makeWatcher();
    watcher.watch(insert(QString(), QStringLiteral("talk to the korvex team"), QString()));
    const auto reads = [&] { return reader->textReads().size(); };
    const auto before = reads();
    seconds(30);
    EXPECT_EQ(reads(), before) << "an untouched field was polled";
    userTypes(QStringLiteral("talk to the Corvex team"));
    EXPECT_EQ(reads(), before + 1);
    seconds(4);
    EXPECT_TRUE(watcher.isWatching());
    EXPECT_EQ(reads(), before + 1);
    seconds(1);
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_TRUE(test::spinUntil([&] { return terms() == QStringList { "Corvex" }; }, 2000));
}

TEST_F(CorrectionWatcherTest, WithoutEventsThePollFollowsTheField)
{
    reader->watchesFail = true;
    auto watcher = makeWatcher();
    watcher.watch(insert(QString(), QStringLiteral("talk to the korvex team"), QString()));
    reader->update(QStringLiteral("field"),
        [](Node& node) { node.text = QStringLiteral("talk to the Corvex team"); });
    seconds(1);
    EXPECT_TRUE(watcher.isWatching());
    seconds(5);
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_TRUE(test::spinUntil([&] { return terms() == QStringList { "Corvex" }; }, 2000));
}

} // namespace
} // namespace lumavert
