#include "app/news/MeetingNews.h"

#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/news/NewsFakes.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Event = MeetingControlling::Event;
using Earcon = EarconPlayer::Earcon;
using Card = MeetingCardShowing::Content;
using test::FakeMeetings;
using test::FakeNewsHost;

const QUuid meetingId = QUuid::fromString(QStringLiteral("{6A1F3C1E-8D2B-4E6F-9A7B-1C2D3E4F5A6B}"));

class MeetingNewsTest : public ::testing::Test
{
protected:
    MeetingNewsTest()
        : m_defaults(test::freshDefaults())
    {
    }

    MeetingNews& news()
    {
        if (!m_news) {
            m_news = std::make_unique<MeetingNews>(host.host(), meetings.services(), clock);
            host.follow(*m_news);
            meetings.follow(*m_news);
        }
        return *m_news;
    }
    std::optional<FakeNewsHost::Shown> lastNotice() const
    {
        if (host.shown.empty())
            return std::nullopt;
        return host.shown.back();
    }
    void flushQueued() { QCoreApplication::processEvents(); }

    std::shared_ptr<InMemoryUserDefaultsBackend> m_defaults;
    FakeClock clock;
    FakeNewsHost host;
    FakeMeetings meetings;
    std::unique_ptr<MeetingNews> m_news;
};

struct PlainEventCase
{
    const char* name;
    Event event;
    const char* text;
    std::optional<PillAction> action;
    double seconds;
};

class MeetingPlainEventTest : public MeetingNewsTest,
                              public ::testing::WithParamInterface<PlainEventCase>
{
};

TEST_P(MeetingPlainEventTest, BecomesItsNotice)
{
    const PlainEventCase& c = GetParam();
    news().handleMeetingEvent(c.event);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].state, DictationPill::State::notice);
    EXPECT_EQ(host.shown[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(host.shown[0].action, c.action);
    EXPECT_EQ(host.dismissals, std::vector<double> { c.seconds });
    EXPECT_TRUE(host.sounds.empty());
}

INSTANTIATE_TEST_SUITE_P(Events, MeetingPlainEventTest,
    ::testing::Values(PlainEventCase { "StartFailedShowsItsMessage",
                          { Event::StartFailed { QStringLiteral("No microphone <b>here</b>") } },
                          "No microphone <b>here</b>", PillAction::openMeetings, 7 },
        PlainEventCase { "SuggestStop", { Event::SuggestStop {} },
            "Meeting over? Stop meeting notes", PillAction::stopMeetingNotes, 12 },
        PlainEventCase { "StoppedAfterCall", { Event::StoppedAfterCall {} },
            "The call ended, so meeting notes stopped", std::nullopt, 5 },
        PlainEventCase { "GeminiLimitWhileFree",
            { Event::GeminiLimit { QStringLiteral("Gemini's daily limit is reached") } },
            "Gemini's daily limit is reached", std::nullopt, 8 }),
    [](const auto& info) { return std::string(info.param.name); });

struct NotesCase
{
    const char* name;
    std::optional<QString> kindRaw;
    std::optional<QString> sourceName;
    bool voicePanelShowsIt;
    bool detailOpenAndActive;
    bool failed;
    // Empty: no notice.
    const char* text;
    std::optional<PillAction> action;
    double seconds;
    std::optional<Earcon> sound;
    bool setsLastTranscribed;
};

class MeetingNotesEventTest : public MeetingNewsTest,
                              public ::testing::WithParamInterface<NotesCase>
{
};

TEST_P(MeetingNotesEventTest, TellsWhatWasFinished)
{
    const NotesCase& c = GetParam();
    if (c.kindRaw)
        meetings.controller->meetings[meetingId]
            = { c.kindRaw, c.sourceName, QStringLiteral("Call with Dana") };
    if (c.voicePanelShowsIt)
        meetings.voicePanelShows = meetingId;
    if (c.detailOpenAndActive) {
        meetings.shownMeeting = meetingId;
        meetings.applicationActive = true;
    }
    if (c.failed)
        news().handleMeetingEvent({ Event::NotesFailed { meetingId, QStringLiteral("HTTP 500") } });
    else
        news().handleMeetingEvent({ Event::NotesReady { meetingId } });

    if (*c.text) {
        ASSERT_EQ(host.shown.size(), 1u);
        EXPECT_EQ(host.shown[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(host.shown[0].action, c.action);
        EXPECT_EQ(host.dismissals, std::vector<double> { c.seconds });
    } else {
        EXPECT_TRUE(host.shown.empty());
    }
    EXPECT_EQ(host.sounds, c.sound ? std::vector<Earcon> { *c.sound } : std::vector<Earcon> {});
    EXPECT_EQ(host.lastTranscribed.has_value(), c.setsLastTranscribed);
}

INSTANTIATE_TEST_SUITE_P(Notes, MeetingNotesEventTest,
    ::testing::Values(
        NotesCase { "LiveMeeting", QStringLiteral("meeting"), {}, false, false, false,
            "Meeting notes ready", PillAction::openMeetings, 8, Earcon::success, false },
        NotesCase { "UnloadableMeeting", std::nullopt, {}, false, false, false,
            "Meeting notes ready", PillAction::openMeetings, 8, Earcon::success, false },
        NotesCase { "UnknownKind", QStringLiteral("podcast"), {}, false, false, false,
            "Meeting notes ready", PillAction::openMeetings, 8, Earcon::success, false },
        NotesCase { "ImportWhileItsPageIsInFront", QStringLiteral("recording"), {}, false, true,
            false, "", std::nullopt, 0, Earcon::ready, true },
        NotesCase { "ImportInTheBackground", QStringLiteral("transcript"), {}, false, false, false,
            "Notes ready: Call with Dana", PillAction::openTranscribe, 8, Earcon::ready, true },
        NotesCase { "VoiceMessageOnItsPanel", QStringLiteral("voiceMessage"), {}, true, false,
            false, "", std::nullopt, 0, std::nullopt, false },
        NotesCase { "VoiceMessagePanelClosed", QStringLiteral("voiceMessage"), {}, false, false,
            false, "Voice message transcribed", PillAction::openTranscribe, 7, std::nullopt, true },
        NotesCase { "FailedImportWithoutSource", QStringLiteral("recording"), std::nullopt, false,
            false, true, "Couldn't finish the file — open it in Transcribe to try again",
            PillAction::openTranscribe, 8, std::nullopt, true },
        NotesCase { "FailedImportWithSource", QStringLiteral("transcript"),
            QStringLiteral("standup.m4a"), false, false, true,
            "Couldn't finish standup.m4a — open it in Transcribe to try again",
            PillAction::openTranscribe, 8, std::nullopt, true },
        NotesCase { "FailedVoiceMessageOnItsPanel", QStringLiteral("voiceMessage"), {}, true, false,
            true, "", std::nullopt, 0, std::nullopt, false },
        NotesCase { "FailedMeeting", QStringLiteral("meeting"), {}, false, false, true,
            "Couldn't write the meeting notes — the recording is saved", PillAction::openMeetings,
            8, std::nullopt, false },
        NotesCase { "FailedUnloadable", std::nullopt, {}, false, false, true,
            "Couldn't write the meeting notes — the recording is saved", PillAction::openMeetings,
            8, std::nullopt, false }),
    [](const auto& info) { return std::string(info.param.name); });

// A meeting where nothing was said has no notes: it is not announced as ready, nor cheered.
TEST_F(MeetingNewsTest, AMeetingWhereNothingWasSaidSaysSoInsteadOfNotesReady)
{
    MeetingSummary silent;
    silent.kindRaw = QStringLiteral("meeting");
    silent.defaultTitle = QStringLiteral("Call with Dana");
    silent.heardNothing = true;
    meetings.controller->meetings[meetingId] = silent;
    news().handleMeetingEvent({ Event::NotesReady { meetingId } });
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(
        host.shown[0].text.toStdString(), "No speech was heard in the meeting, so it has no notes");
    EXPECT_EQ(host.shown[0].action, PillAction::openMeetings);
    EXPECT_TRUE(host.sounds.empty());
}

TEST_F(MeetingNewsTest, GeminiLimitDuringADictationWaitsForItsEnd)
{
    host.coordinator = DictationState::recording(false);
    host.held = std::pair(QStringLiteral("older"), 3.0);
    news().handleMeetingEvent({ Event::GeminiLimit { QStringLiteral("Limit reached") } });
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(host.held, std::pair(QStringLiteral("Limit reached"), 8.0));
}

TEST_F(MeetingNewsTest, CardsComeAndGoOnlyForTheirOwnKind)
{
    const QDateTime until = clock.now().addSecs(10);
    news().handleMeetingEvent({ Event::CallEndedCountdown { until } });
    EXPECT_EQ(meetings.card->shown, Card::ending(until));
    // The end of a warning leaves the countdown in place.
    news().handleMeetingEvent({ Event::Warning { std::nullopt } });
    EXPECT_EQ(meetings.card->shown, Card::ending(until));
    news().handleMeetingEvent({ Event::CallEndedCountdown { std::nullopt } });
    EXPECT_FALSE(meetings.card->shown);

    news().handleMeetingEvent({ Event::Warning { RecordingHealth::Warning::noCallAudio } });
    ASSERT_TRUE(meetings.card->shown);
    EXPECT_EQ(meetings.card->shown->kind, Card::Kind::warning);
    EXPECT_EQ(meetings.card->requests.back().hideAfter, std::nullopt);
    news().handleMeetingEvent({ Event::Warning { std::nullopt } });
    EXPECT_FALSE(meetings.card->shown);
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(MeetingNewsTest, AFullDiskIsSaidInThePillInItsOwnWords)
{
    const QString notes = QStringLiteral("There isn't enough free space on this computer to "
                                         "finish this meeting. The recording is saved.");
    meetings.controller->meetings[meetingId]
        = { QStringLiteral("meeting"), std::nullopt, QStringLiteral("Call with Dana") };
    news().handleMeetingEvent({ Event::NotesFailed { meetingId, notes, true } });
    news().handleMeetingEvent({ Event::Warning { RecordingHealth::Warning::diskFull } });
    ASSERT_TRUE(meetings.card->shown);
    EXPECT_EQ(meetings.card->shown->kind, Card::Kind::warning);
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(host.shown[0].text, notes);
    EXPECT_EQ(host.shown[1].text,
        QStringLiteral(
            "There isn't enough free space on this computer to keep recording this meeting."));
    for (const auto& shown : host.shown)
        EXPECT_EQ(shown.action, PillAction::openMeetings);
}

TEST_F(MeetingNewsTest, StartedClearsOffersOpensTheNotepadAndSaysNotesAreOn)
{
    meetings.detector->offered
        = CallSignal::Call { QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom") };
    meetings.card->shown = Card::suggestion(QStringLiteral("Zoom"));
    news().handleMeetingEvent({ Event::Started {} });
    EXPECT_EQ(meetings.detector->clears, 1);
    EXPECT_FALSE(meetings.detector->offered);
    EXPECT_EQ(meetings.notesPanelShown, 1);
    EXPECT_EQ(meetings.card->shown, Card::notesOn());
    EXPECT_EQ(meetings.card->requests.back().hideAfter, 8.0);
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(MeetingNewsTest, StartedLeavesTheNotepadClosedDuringATourOrWhenSwitchedOff)
{
    meetings.card->shown = Card::upcoming(QStringLiteral("Standup"));
    meetings.controller->demo = true;
    news().handleMeetingEvent({ Event::Started {} });
    EXPECT_EQ(meetings.notesPanelShown, 0);
    EXPECT_EQ(meetings.card->shown, Card::notesOn());

    meetings.controller->demo = false;
    SettingsStore().write(false, QStringLiteral("meetingOpensNotepad"));
    news().handleMeetingEvent({ Event::Started {} });
    EXPECT_EQ(meetings.notesPanelShown, 0);
}

struct UpcomingCase
{
    const char* name;
    // Of the event's start, from the reminder.
    qint64 startsInSeconds;
    qint64 cardSeconds;
};

class MeetingUpcomingTest : public MeetingNewsTest,
                            public ::testing::WithParamInterface<UpcomingCase>
{
};

TEST_P(MeetingUpcomingTest, CardStaysUntilFiveMinutesAfterTheStartAtLeastAMinute)
{
    const UpcomingCase& c = GetParam();
    news().showUpcomingMeeting({ QStringLiteral("E1"), QStringLiteral("Design review"),
        clock.now().addSecs(c.startsInSeconds) });
    EXPECT_EQ(meetings.card->shown, Card::upcoming(QStringLiteral("Design review")));
    EXPECT_EQ(meetings.card->requests.back().hideAfter, std::nullopt);
    clock.advance(std::chrono::seconds(c.cardSeconds) - 1ms);
    EXPECT_TRUE(meetings.card->shown);
    clock.advance(1ms);
    EXPECT_FALSE(meetings.card->shown);
}

INSTANTIATE_TEST_SUITE_P(Reminders, MeetingUpcomingTest,
    ::testing::Values(UpcomingCase { "TwoMinutesBefore", 120, 420 },
        UpcomingCase { "StartedTenMinutesAgo", -600, 60 },
        UpcomingCase { "StartedFourMinutesAgo", -240, 60 }, UpcomingCase { "StartingNow", 0, 300 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeetingNewsTest, UpcomingRemovalSparesAnotherCard)
{
    news().showUpcomingMeeting({ QStringLiteral("E1"), QStringLiteral("Standup"), clock.now() });
    const QDateTime until = clock.now().addSecs(400);
    meetings.card->shown = Card::ending(until);
    clock.advance(300s);
    EXPECT_EQ(meetings.card->shown, Card::ending(until));
}

// A second reminder replaces the first one's card: the first one's timer must leave it.
TEST_F(MeetingNewsTest, UpcomingRemovalSparesTheCardOfALaterEvent)
{
    news().showUpcomingMeeting({ QStringLiteral("E1"), QStringLiteral("Standup"), clock.now() });
    clock.advance(100s);
    news().showUpcomingMeeting(
        { QStringLiteral("E2"), QStringLiteral("Design review"), clock.now().addSecs(160) });
    clock.advance(200s);
    EXPECT_EQ(meetings.card->shown, Card::upcoming(QStringLiteral("Design review")));
    clock.advance(260s);
    EXPECT_FALSE(meetings.card->shown);
}

TEST_F(MeetingNewsTest, CallSuggestionShowsAndItsEndHidesOnlyASuggestion)
{
    news().showCallSuggestion(
        CallSignal::Call { QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom") });
    EXPECT_EQ(meetings.card->shown, Card::suggestion(QStringLiteral("Zoom")));
    news().showCallSuggestion(std::nullopt);
    EXPECT_FALSE(meetings.card->shown);

    meetings.card->shown = Card::upcoming(QStringLiteral("Standup"));
    news().showCallSuggestion(std::nullopt);
    EXPECT_EQ(meetings.card->shown, Card::upcoming(QStringLiteral("Standup")));
}

TEST_F(MeetingNewsTest, WiringRoutesEventsAndReactsOnlyToLaterChanges)
{
    // Already recording and already offered when the wiring is made: nothing shows.
    meetings.controller->currentPhase = { meetingId, clock.now() };
    meetings.detector->offered
        = CallSignal::Call { QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom") };
    news().wireMeetings();
    flushQueued();
    EXPECT_EQ(host.rests, 0);
    EXPECT_FALSE(meetings.card->shown);
    EXPECT_EQ(meetings.detector->intervals, std::vector<double> { 2 });
    EXPECT_EQ(meetings.calendar->starts, 1);

    meetings.controller->setPhase({});
    // Handled on a later turn of the main loop, not inside the change.
    EXPECT_EQ(host.rests, 0);
    flushQueued();
    EXPECT_EQ(host.rests, 1);

    meetings.detector->offer(
        CallSignal::Call { QStringLiteral("com.google.meet"), QStringLiteral("Google Meet") });
    EXPECT_FALSE(meetings.card->shown);
    flushQueued();
    EXPECT_EQ(meetings.card->shown, Card::suggestion(QStringLiteral("Google Meet")));

    emit meetings.controller->happened({ Event::SuggestStop {} });
    ASSERT_TRUE(lastNotice());
    EXPECT_EQ(lastNotice()->action, PillAction::stopMeetingNotes);

    emit meetings.calendar->reminded(
        { QStringLiteral("E2"), QStringLiteral("1:1"), clock.now().addSecs(90) });
    EXPECT_EQ(meetings.card->shown, Card::upcoming(QStringLiteral("1:1")));
}

TEST_F(MeetingNewsTest, GoneNewsTakesNoEvents)
{
    news().wireMeetings();
    news().showUpcomingMeeting({ QStringLiteral("E1"), QStringLiteral("Standup"), clock.now() });
    m_news.reset();
    emit meetings.controller->happened({ Event::SuggestStop {} });
    emit meetings.calendar->reminded(
        { QStringLiteral("E2"), QStringLiteral("1:1"), clock.now().addSecs(90) });
    EXPECT_FALSE(lastNotice());
    EXPECT_NE(meetings.card->shown, Card::upcoming(QStringLiteral("1:1")));
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(MeetingCardRulesTest, UrgentCardsKeepTheirPlace)
{
    using Kind = Card::Kind;
    const std::optional<Card> warning = Card::warningCard(RecordingHealth::Warning::micDead);
    const std::optional<Card> suggestion = Card::suggestion(QStringLiteral("Zoom"));
    EXPECT_TRUE(StandInMeetingCard::keeps(warning, Kind::suggestion));
    EXPECT_TRUE(StandInMeetingCard::keeps(warning, Kind::upcoming));
    EXPECT_FALSE(StandInMeetingCard::keeps(warning, Kind::ending));
    EXPECT_FALSE(StandInMeetingCard::keeps(suggestion, Kind::upcoming));
    EXPECT_TRUE(StandInMeetingCard::keeps(suggestion, Kind::notesOn));
    EXPECT_FALSE(StandInMeetingCard::keeps(std::nullopt, Kind::notesOn));
}

} // namespace
} // namespace lumavert
