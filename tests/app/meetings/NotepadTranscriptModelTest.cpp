#include "app/meetings/NotepadTranscriptModel.h"

#include "app/ui/KeyedListModel.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePasteboard.h"
#include "tests/app/meetings/FakeNotepadSource.h"
#include "tests/support/TestSupport.h"

#include <QSignalSpy>

#include <QCollator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

Meeting::Segment line(const QString& speaker, const QString& text)
{
    return { speaker, text, 3.0 };
}

TranslatedTranscript translation(const QString& target)
{
    TranslatedTranscript t(target);
    t.rows = {
        { 1, QStringLiteral("Ana"), 1, QStringLiteral("Hola"), QStringLiteral("Hallo"), {} },
        { 2, QStringLiteral("Ana"), 3, QStringLiteral("¿Listos?"), QString(), {} },
    };
    return t;
}

class NotepadTranscriptModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        defaults = UserDefaults::standard();
        board = std::make_shared<FakePasteboard>();
        Pasteboard::install(board);
        stored = Meeting(QUuid::createUuid(), clock.now().addSecs(-7200), true);
        stored.duration = 3725;
        stored.status = Meeting::Status::ready();
        stored.transcript = { line("Ana", "stored line") };
    }
    void TearDown() override { Pasteboard::install(nullptr); }

    void record()
    {
        source.recordingNow = true;
        source.since = clock.now();
        source.meeting.reset();
        source.shownID = QUuid::createUuid();
    }
    std::unique_ptr<NotepadTranscriptModel> make()
    {
        return std::make_unique<NotepadTranscriptModel>(source, clock, defaults);
    }
    static QStringList speakers(const NotepadTranscriptModel& model)
    {
        QStringList names;
        for (const auto& turn : model.turns())
            names.append(turn.speaker);
        return names;
    }

    FakeClock clock;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<FakePasteboard> board;
    test::FakeNotepadSource source;
    Meeting stored;
};

TEST_F(NotepadTranscriptModelTest, ShowsTheLiveLinesWhileRecordingAndTheStoredOnesAfter)
{
    record();
    source.live_ = { line("You", "hello"), line("Ana", "hi") };
    auto model = make();
    EXPECT_EQ(speakers(*model), (QStringList { "You", "Ana" }));
    auto* rows = qobject_cast<KeyedListModel*>(model->turnsModel());
    ASSERT_EQ(rows->count(), 2);
    EXPECT_TRUE(rows->value(0, QStringLiteral("own")).toBool());
    EXPECT_FALSE(rows->value(1, QStringLiteral("own")).toBool());

    source.live_.push_back(line("you", "lower-case you is someone else"));
    source.tell();
    EXPECT_FALSE(rows->value(2, QStringLiteral("own")).toBool());

    source.recordingNow = false;
    source.meeting = stored;
    source.tell();
    EXPECT_EQ(speakers(*model), (QStringList { "Ana" }));
    EXPECT_EQ(model->clockText(), QStringLiteral("1:02:05"));
    clock.advance(5s);
    EXPECT_EQ(model->clockText(), QStringLiteral("1:02:05"));

    source.meeting.reset();
    source.shownID.reset();
    source.tell();
    EXPECT_EQ(model->turnCount(), 0);
    EXPECT_EQ(model->emptyText(), QStringLiteral("No transcript yet."));
    EXPECT_EQ(model->clockText(), QString());
}

TEST_F(NotepadTranscriptModelTest, TheClockTicksEachSecondOfTheRecordingOnTheFakeClock)
{
    record();
    source.since = clock.now().addMSecs(-59500);
    auto model = make();
    QSignalSpy ticks(model.get(), &NotepadTranscriptModel::clockChanged);
    EXPECT_EQ(model->clockText(), QStringLiteral("0:59"));
    clock.advance(499ms);
    EXPECT_EQ(model->clockText(), QStringLiteral("0:59"));
    clock.advance(1ms);
    EXPECT_EQ(model->clockText(), QStringLiteral("1:00"));
    clock.advance(1000ms);
    EXPECT_EQ(model->clockText(), QStringLiteral("1:01"));
    EXPECT_EQ(ticks.count(), 2);

    // Stopping ends the ticking: the clock shows the meeting's length and stays.
    source.recordingNow = false;
    source.meeting = stored;
    source.tell();
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(NotepadTranscriptModelTest, BadLengthsReadAsNoTime)
{
    const double bad[]
        = { -3, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    for (const double length : bad) {
        stored.duration = length;
        source.meeting = stored;
        EXPECT_EQ(make()->clockText(), QStringLiteral("0:00")) << length;
    }
    // A start date in the future (the system clock moved) reads 0:00 too.
    record();
    source.since = clock.now().addSecs(90);
    EXPECT_EQ(make()->clockText(), QStringLiteral("0:00"));
}

TEST_F(NotepadTranscriptModelTest, SearchFiltersAtOnceAndClosingItClearsIt)
{
    source.meeting = stored;
    source.meeting->transcript = { line("A", "hi"), line("A", "there"), line("B", "yes") };
    auto model = make();
    model->toggleSearch();
    EXPECT_TRUE(model->searching());
    model->setSearch(QStringLiteral(" HI "));
    EXPECT_EQ(model->turns().size(), 1u);
    EXPECT_EQ(model->turns()[0].lines, QStringList { "hi" });

    model->copyTranscript();
    EXPECT_EQ(board->readPlainText(), QStringLiteral("A: hi"));

    model->setSearch(QStringLiteral("zzz"));
    EXPECT_EQ(model->emptyText(), QStringLiteral("No transcript yet."));

    model->toggleSearch();
    model->toggleSearch();
    EXPECT_EQ(model->search(), QString());
    EXPECT_EQ(model->turns().size(), 2u);
}

TEST_F(NotepadTranscriptModelTest, BannerAndPausedNoticeFollowTheLiveCall)
{
    record();
    source.paused
        = QStringLiteral("Live transcript is off — the transcript is written after the meeting.");
    auto model = make();
    // The live transcript off: no line comes before the end, and nothing promises one.
    EXPECT_EQ(model->emptyText(), QStringLiteral("No transcript yet."));
    EXPECT_TRUE(model->captionsBannerShown());
    EXPECT_EQ(model->captionsBannerText(),
        QStringLiteral("The full transcript, with names, is ready when you stop."));
    EXPECT_EQ(model->pausedNotice(), *source.paused);

    // A caption line being read: the banner names the app and the notice goes.
    source.call = MeetingLiveCall { QStringLiteral("Zoom"), {},
        CaptionMerger::Line { QStringLiteral("Ana"), QStringLiteral("hi"), 1, 1, false }, {} };
    source.tell();
    EXPECT_EQ(model->captionsBannerText(), QStringLiteral("Live from Zoom's captions."));
    EXPECT_EQ(model->pausedNotice(), QString());
    EXPECT_EQ(model->emptyText(), QStringLiteral("Lines show here as people speak."));

    // A call followed without a caption line shows the notice again.
    source.call->line.reset();
    source.tell();
    EXPECT_EQ(model->pausedNotice(), *source.paused);

    // Dismissed for the life of the tab, across recordings; nothing else is touched.
    model->dismissCaptionsBanner();
    EXPECT_FALSE(model->captionsBannerShown());
    source.recordingNow = false;
    source.tell();
    record();
    source.tell();
    EXPECT_FALSE(model->captionsBannerShown());
    EXPECT_FALSE(defaults->contains(QString::fromLatin1(NotepadTranscriptModel::bannerSeenKey)));
    EXPECT_EQ(model->pausedNotice(), *source.paused);

    // The live transcript on, no captions: the first part is transcribed minutes in.
    source.paused.reset();
    source.tell();
    EXPECT_EQ(model->emptyText(),
        QStringLiteral(
            "Lines show here a few minutes in, as each part of the call is transcribed."));

    source.recordingNow = false;
    source.tell();
    EXPECT_EQ(model->pausedNotice(), QString());
}

TEST_F(NotepadTranscriptModelTest, TranslationStatesOverTheTranslator)
{
    record();
    auto model = make();
    EXPECT_TRUE(model->translateControlShown());
    EXPECT_TRUE(model->translateEnabled());
    EXPECT_FALSE(model->translationShown());
    EXPECT_EQ(model->statusText(), QString());

    model->setShowOriginal(true);
    model->pickLanguage(QStringLiteral("de-DE"));
    EXPECT_FALSE(model->showOriginal());
    EXPECT_EQ(source.started, QStringList { "de-DE" });
    EXPECT_TRUE(model->translationRunning());
    EXPECT_TRUE(model->translatedListShown());
    EXPECT_EQ(model->statusText(), QStringLiteral("Into German as soon as someone speaks"));
    EXPECT_EQ(
        model->translatedEmptyText(), QStringLiteral("What the others say shows here in German."));

    source.status = TranslateStatus::live();
    source.running = translation(QStringLiteral("de"));
    source.tell();
    EXPECT_EQ(model->statusText(), QStringLiteral("Into German, live"));
    auto* rows = qobject_cast<KeyedListModel*>(model->translatedRowsModel());
    ASSERT_EQ(rows->count(), 2);
    EXPECT_EQ(rows->value(1, QStringLiteral("translated")).toString(), QStringLiteral("…"));
    EXPECT_EQ(model->lastTranslatedLength(), 0);

    source.running->rows[1].translated = QStringLiteral("Bereit?");
    source.tell();
    EXPECT_EQ(model->lastTranslatedLength(), 7);

    // The copy takes every translated row, whatever the search.
    model->toggleSearch();
    model->setSearch(QStringLiteral("hallo"));
    EXPECT_EQ(rows->count(), 1);
    model->copyTranscript();
    EXPECT_EQ(board->readPlainText(), QStringLiteral("Ana: Hallo\nAna: Bereit?"));

    source.status = TranslateStatus::failed(QStringLiteral("The translation stopped."));
    source.tell();
    EXPECT_TRUE(model->statusFailed());
    EXPECT_EQ(model->statusText(), QStringLiteral("The translation stopped."));
    EXPECT_EQ(rows->count(), 1);

    // "Original" keeps the bar, shows the transcript, and the copy follows.
    model->setShowOriginal(true);
    EXPECT_TRUE(model->translationShown());
    EXPECT_FALSE(model->translatedListShown());

    model->stopTranslating();
    EXPECT_EQ(source.finishes, 1);
    EXPECT_FALSE(model->translationShown());
    EXPECT_FALSE(model->translationRunning());
}

TEST_F(NotepadTranscriptModelTest, AfterTheCallTheSavedTranslationShowsWithoutStatus)
{
    source.meeting = stored;
    TranslatedTranscript blank(QStringLiteral("de"));
    blank.rows = { { 1, QStringLiteral("Ana"), 1, QStringLiteral(" "), QString(), {} } };
    source.saved.insert(stored.id, blank);
    auto model = make();
    EXPECT_FALSE(model->translateControlShown());
    EXPECT_TRUE(model->translationShown());
    EXPECT_FALSE(model->statusShown());
    EXPECT_EQ(model->translatedEmptyText(), QStringLiteral("Nothing was translated."));

    // Read once per change of the source, not on every keystroke of the search.
    const int reads = source.savedReads;
    model->toggleSearch();
    model->setSearch(QStringLiteral("a"));
    model->setSearch(QStringLiteral("an"));
    EXPECT_EQ(source.savedReads, reads);

    source.saved.clear();
    source.tell();
    EXPECT_FALSE(model->translationShown());
}

TEST_F(NotepadTranscriptModelTest, ControlAndBannerConditions)
{
    const QString tipKey = QString::fromLatin1(NotepadTranscriptModel::tipSeenKey);
    const QString seenKey = QString::fromLatin1(NotepadTranscriptModel::bannerSeenKey);
    using Change = std::function<void(test::FakeNotepadSource&)>;
    const struct
    {
        const char* name;
        Change change;
        bool control;
        bool enabled;
        bool banner;
    } cases[] = {
        { "allHold", [](auto&) {}, true, true, true },
        { "tipNotYetDismissed", [&](auto&) { defaults->set(tipKey, false); }, true, true, false },
        { "bannerSeen", [&](auto&) { defaults->set(seenKey, true); }, true, true, false },
        { "demo", [](auto& s) { s.demo = true; }, false, false, false },
        { "noKey", [](auto& s) { s.key = false; }, true, false, false },
        { "translationRunning", [](auto& s) { s.running = translation("de"); }, true, true, false },
        { "idle", [](auto& s) { s.recordingNow = false; }, false, false, false },
    };
    for (const auto& c : cases) {
        defaults->set(tipKey, true);
        defaults->remove(seenKey);
        test::FakeNotepadSource live;
        live.recordingNow = true;
        live.since = clock.now();
        NotepadTranscriptModel model(live, clock, defaults);
        c.change(live);
        model.refresh();
        EXPECT_EQ(model.translateControlShown(), c.control) << c.name;
        EXPECT_EQ(model.translateEnabled(), c.enabled) << c.name;
        EXPECT_EQ(model.showsTranslateBanner(), c.banner) << c.name;
    }
}

TEST_F(NotepadTranscriptModelTest, TheBannerCloseIsRememberedAndTheHelpNamesTheKey)
{
    const QString seenKey = QString::fromLatin1(NotepadTranscriptModel::bannerSeenKey);
    defaults->set(QString::fromLatin1(NotepadTranscriptModel::tipSeenKey), true);
    record();
    source.key = false;
    auto model = make();
    EXPECT_EQ(model->translateHelp(),
        QStringLiteral("Live translation works with your own Gemini key for now"));
    source.key = true;
    model->refresh();
    EXPECT_EQ(model->translateHelp(), QStringLiteral("Translate live"));
    EXPECT_TRUE(model->showsTranslateBanner());
    model->dismissTranslateBanner();
    EXPECT_EQ(defaults->boolean(seenKey), true);
    EXPECT_FALSE(model->showsTranslateBanner());
    // The captions banner is a separate thing.
    EXPECT_TRUE(model->captionsBannerShown());
}

TEST_F(NotepadTranscriptModelTest, AStartWithoutAKeyLeavesNoTranslation)
{
    record();
    source.running = translation(QStringLiteral("de"));
    source.target = QStringLiteral("de-DE");
    auto model = make();
    source.key = false;
    model->pickLanguage(QStringLiteral("fr-FR"));
    EXPECT_FALSE(model->translationShown());
    EXPECT_FALSE(model->translatedListShown());
}

TEST_F(NotepadTranscriptModelTest, TheKeyringIsAskedOnlyWhileTheControlCanShow)
{
    source.meeting = stored;
    auto model = make();
    source.tell();
    model->setShowOriginal(true);
    EXPECT_EQ(source.keyReads, 0);
}

TEST_F(NotepadTranscriptModelTest, LanguagesAreNamedAndCappedAtForty)
{
    source.suggested = { QStringLiteral("de-AT"), QStringLiteral("de-DE") };
    auto model = make();
    const QVariantList entries = model->languages();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_LE(entries.size(), 40);
    EXPECT_EQ(entries[0].toMap().value(QStringLiteral("tag")).toString(), QStringLiteral("de-AT"));
    EXPECT_EQ(
        entries[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("German"));
    for (const QVariant& entry : entries.mid(1))
        EXPECT_NE(entry.toMap().value(QStringLiteral("tag")).toString(), QStringLiteral("de-DE"));
}

TEST_F(NotepadTranscriptModelTest, TheUsersLanguagesLeadAndTheRestFollowByName)
{
    source.suggested = { QStringLiteral("sv-SE"), QStringLiteral("de-DE") };
    auto model = make();
    const QVariantList entries = model->languages();
    ASSERT_GT(entries.size(), 4);
    QStringList names;
    for (const QVariant& entry : entries)
        names << entry.toMap().value(QStringLiteral("name")).toString();
    EXPECT_EQ(
        names.mid(0, 2), (QStringList { QStringLiteral("Swedish"), QStringLiteral("German") }));
    EXPECT_TRUE(entries[1].toMap().value(QStringLiteral("suggested")).toBool());
    EXPECT_FALSE(entries[2].toMap().value(QStringLiteral("suggested")).toBool());
    QStringList rest = names.mid(2);
    QStringList sorted = rest;
    QCollator collator;
    std::sort(sorted.begin(), sorted.end(),
        [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    EXPECT_EQ(rest, sorted);
}

// The search keeps the menu's order, the user's languages first, and finds a word's start in
// the name, or the tag's, whatever the case and accents.
TEST_F(NotepadTranscriptModelTest, TheLanguageSearchFindsAWordsStartAndKeepsTheOrder)
{
    source.suggested = { QStringLiteral("sv-SE"), QStringLiteral("de-DE") };
    auto model = make();
    const auto names = [&](const QString& filter) {
        QStringList found;
        for (const QVariant& entry : model->languages(filter))
            found << entry.toMap().value(QStringLiteral("name")).toString();
        return found;
    };
    struct Case
    {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        { "ger", { QStringLiteral("German") } },
        { " GER ", { QStringLiteral("German") } },
        // Inside a word is no match.
        { "erman", {} },
        // Two of one name say which is which, and are found by either word.
        { "chin",
            { QStringLiteral("Chinese (Simplified)"), QStringLiteral("Chinese (Traditional)") } },
        { "simpl", { QStringLiteral("Chinese (Simplified)") } },
        { "BOKMAL", { QStringLiteral("Norwegian Bokmål") } },
        { "fa-", { QStringLiteral("Persian") } },
        { "xx", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(names(QString::fromUtf8(c.filter)), c.expected);
    }
    // Every language with a word in S, the user's Swedish leading the rest by name.
    const QStringList found = names(QStringLiteral("s"));
    ASSERT_GE(found.size(), 3);
    EXPECT_EQ(found.first(), QStringLiteral("Swedish"));
    EXPECT_EQ(found.mid(1),
        names(QString()).mid(2).filter(QRegularExpression(QStringLiteral("(^|\\W)S"))));
    EXPECT_EQ(names(QString()), names(QStringLiteral("  ")));
    EXPECT_EQ(model->languages(QString()), model->languages());
}

} // namespace
} // namespace lumavert
