#include "app/meetings/SpeakerNamesCard.h"

#include "core/meetings/MeetingText.h"

#include "platform/fake/FakeClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace lumavert;
using namespace std::chrono_literals;

namespace {

class Player final : public TranscriptPlayback
{
public:
    bool available() const override { return true; }
    bool playing() const override { return m_playing; }
    void play(double seconds) override
    {
        from << seconds;
        m_playing = true;
    }
    void pause() override { m_playing = false; }
    QList<double> from;

private:
    bool m_playing = false;
};

class Renaming final : public SpeakerRenaming
{
public:
    void renameSpeaker(const QUuid&, const QString& label, const QString& name) override
    {
        renamed << label + QStringLiteral(" → ") + name;
    }
    QStringList renamed;
};

Meeting::Segment line(const char* speaker, const char* text, double start)
{
    return { QString::fromUtf8(speaker), QString::fromUtf8(text), start };
}

Meeting meeting()
{
    Meeting m;
    m.id = QUuid::createUuid();
    m.duration = 120;
    m.transcript = { line("Speaker 1", "Good morning everyone, shall we start with the budget?", 0),
        line("You", "Yes, let's go.", 10),
        line("Speaker 2", "I have the numbers ready for you.", 14),
        line("Ann Lee", "And I have the slides.", 30),
        line("Speaker 3", "Let me share my screen in a moment please.", 40),
        line("Speaker 1", "Thanks, that helps a lot.", 60) };
    m.nameGuesses
        = QMap<QString, QString> { { QStringLiteral("Speaker 2"), QStringLiteral("Bo") } };
    return m;
}

class SpeakerNamesCardTest : public ::testing::Test
{
protected:
    std::unique_ptr<SpeakerNamesCard> card(bool editing, QStringList people = {})
    {
        return std::make_unique<SpeakerNamesCard>(
            meeting(), editing, std::move(people), player, renaming, clock);
    }
    Player player;
    Renaming renaming;
    FakeClock clock;
};

TEST_F(SpeakerNamesCardTest, NamingOffersTheGenericVoicesEditingAllButTheUser)
{
    auto naming = card(false);
    EXPECT_EQ(naming->speakers(),
        (QStringList { QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2"),
            QStringLiteral("Speaker 3") }));
    naming->prepare();
    EXPECT_EQ(naming->focused(), QStringLiteral("Speaker 1"));
    EXPECT_EQ(naming->name(QStringLiteral("Speaker 1")), QString());

    auto editing = card(true);
    EXPECT_EQ(editing->speakers(),
        (QStringList { QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2"),
            QStringLiteral("Ann Lee"), QStringLiteral("Speaker 3") }));
    editing->prepare();
    EXPECT_EQ(editing->name(QStringLiteral("Ann Lee")), QStringLiteral("Ann Lee"));
    EXPECT_EQ(editing->name(QStringLiteral("Speaker 2")), QString());
    EXPECT_FALSE(editing->guess(QStringLiteral("Speaker 2"))) << "no guesses while editing";
}

TEST_F(SpeakerNamesCardTest, AGuessIsConfirmedToggledOrTurnedDown)
{
    auto c = card(false);
    const QString label = QStringLiteral("Speaker 2");
    EXPECT_FALSE(c->needsTypedName(label));
    c->answerYes(label);
    EXPECT_EQ(c->name(label), QStringLiteral("Bo"));
    c->answerYes(label);
    EXPECT_EQ(c->answer(label), std::nullopt) << "Yes toggles";
    EXPECT_EQ(c->name(label), QString());
    c->answerNo(label);
    EXPECT_TRUE(c->needsTypedName(label));
    EXPECT_EQ(c->focused(), label);
}

TEST_F(SpeakerNamesCardTest, PeopleOfferedLeaveOutNamesInUse)
{
    auto c = card(false,
        { QStringLiteral("Ann Lee"), QStringLiteral("Bo"), QStringLiteral("Cy"),
            QStringLiteral("Di") });
    c->setName(QStringLiteral("Speaker 3"), QStringLiteral("Cy"));
    EXPECT_EQ(c->candidates(QStringLiteral("Speaker 1")),
        (QStringList { QStringLiteral("Bo"), QStringLiteral("Di") }));
    EXPECT_EQ(c->candidates(QStringLiteral("Speaker 3")),
        (QStringList { QStringLiteral("Bo"), QStringLiteral("Cy"), QStringLiteral("Di") }));
}

TEST_F(SpeakerNamesCardTest, MovingOnSkipsGuessesAndTheLastFieldSaves)
{
    auto c = card(false, { QStringLiteral("Di") });
    QSignalSpy closed(c.get(), &SpeakerNamesCard::closeRequested);
    c->prepare();
    c->setName(QStringLiteral("Speaker 1"), QStringLiteral("  Cy Moe \n"));
    c->advance(QStringLiteral("Speaker 1"));
    EXPECT_EQ(c->focused(), QStringLiteral("Speaker 3")) << "the guessed row is skipped";
    EXPECT_EQ(closed.count(), 0);
    c->pick(QStringLiteral("Speaker 3"), QStringLiteral("Di"));
    EXPECT_EQ(closed.count(), 1);
    // The unanswered guess is not taken.
    EXPECT_EQ(renaming.renamed,
        (QStringList { QStringLiteral("Speaker 1 → Cy Moe"), QStringLiteral("Speaker 3 → Di") }));
}

TEST_F(SpeakerNamesCardTest, NotNowAndCancelSaveNothing)
{
    for (const bool editing : { false, true }) {
        auto c = card(editing);
        QSignalSpy closed(c.get(), &SpeakerNamesCard::closeRequested);
        QSignalSpy later(c.get(), &SpeakerNamesCard::laterRequested);
        c->prepare();
        c->setName(QStringLiteral("Speaker 1"), QStringLiteral("Cy"));
        c->dismiss();
        EXPECT_EQ(closed.count(), editing ? 1 : 0);
        EXPECT_EQ(later.count(), editing ? 0 : 1);
    }
    EXPECT_TRUE(renaming.renamed.isEmpty());

    // Editing: names left as they were are not renamed.
    auto c = card(true);
    c->prepare();
    c->finish();
    EXPECT_TRUE(renaming.renamed.isEmpty());
}

TEST_F(SpeakerNamesCardTest, AClipPlaysForItsLengthAndASecondPressStopsIt)
{
    auto c = card(false);
    c->hear(QStringLiteral("Speaker 3"));
    ASSERT_EQ(player.from.size(), 1);
    EXPECT_GE(player.from[0], 40);
    EXPECT_EQ(c->hearing(), QStringLiteral("Speaker 3"));
    c->hear(QStringLiteral("Speaker 3"));
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(c->hearing(), std::nullopt);

    c->hear(QStringLiteral("Speaker 1"));
    EXPECT_TRUE(player.playing());
    clock.advance(6s);
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(c->hearing(), std::nullopt);
}

TEST(SpeakerShare, RoundsHalvesAwayFromZero)
{
    Meeting m;
    EXPECT_EQ(SpeakerNamesCard::share(m, QStringLiteral("A")), 0);
    m.transcript = { { QStringLiteral("A"), QStringLiteral("x"), {} },
        { QStringLiteral("B"), QStringLiteral("yyyyyyy"), {} } };
    EXPECT_EQ(SpeakerNamesCard::share(m, QStringLiteral("A")), 13) << "12.5 → 13";
    EXPECT_EQ(SpeakerNamesCard::share(m, QStringLiteral("B")), 88) << "87.5 → 88";
}

// Applies each rename to one meeting by the stored record's own rule, as the controller does.
class AppliedRenaming final : public SpeakerRenaming
{
public:
    void renameSpeaker(const QUuid&, const QString& label, const QString& name) override
    {
        if (auto renamed = MeetingText::renameSpeaker(meeting, label, name))
            meeting = std::move(*renamed);
    }
    Meeting meeting;
};

TEST_F(SpeakerNamesCardTest, SavingGivesEveryVoiceItsNewNameAtOnceAlsoInASwapOrAChain)
{
    struct Row
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> names;
        // Speakers of the transcript's lines after saving.
        QStringList speakers;
        QString summary;
    };
    const std::vector<Row> rows {
        { "swap", { { "Speaker 1", "Speaker 2" }, { "Speaker 2", "Speaker 1" } },
            { "Speaker 2", "You", "Speaker 1", "Ann Lee", "Speaker 3", "Speaker 2" },
            "Speaker 2 asked Speaker 1 and Ann Lee." },
        { "chain", { { "Speaker 1", "Speaker 2" }, { "Speaker 2", "Bo" } },
            { "Speaker 2", "You", "Bo", "Ann Lee", "Speaker 3", "Speaker 2" },
            "Speaker 2 asked Bo and Ann Lee." },
        { "cycle of three",
            { { "Speaker 1", "Ann Lee" }, { "Ann Lee", "Speaker 3" },
                { "Speaker 3", "Speaker 1" } },
            { "Ann Lee", "You", "Speaker 2", "Speaker 3", "Speaker 1", "Ann Lee" },
            "Ann Lee asked Speaker 2 and Speaker 3." },
        { "plain", { { "Speaker 3", "Cy" } },
            { "Speaker 1", "You", "Speaker 2", "Ann Lee", "Cy", "Speaker 1" },
            "Speaker 1 asked Speaker 2 and Ann Lee." },
    };
    for (const Row& row : rows) {
        AppliedRenaming applied;
        applied.meeting = meeting();
        applied.meeting.summary = QStringLiteral("Speaker 1 asked Speaker 2 and Ann Lee.");
        SpeakerNamesCard c(applied.meeting, true, {}, player, applied, clock);
        c.prepare();
        for (const auto& [label, name] : row.names)
            c.setName(QString::fromUtf8(label), QString::fromUtf8(name));
        c.finish();
        QStringList speakers;
        for (const auto& segment : applied.meeting.transcript)
            speakers << segment.speaker;
        EXPECT_EQ(speakers, row.speakers) << row.what;
        EXPECT_EQ(applied.meeting.summary, row.summary) << row.what;
    }
}

} // namespace
