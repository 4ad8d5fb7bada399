#include "app/library/HistoryTexts.h"

#include "base/Text.h"
#include "tests/app/library/HistoryFakes.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <utility>

namespace lumavert {
namespace {

using test::dictation;
const QDateTime now(QDate(2026, 1, 2), QTime(12, 0));

DictationRecord with(DictationRecord r, std::function<void(DictationRecord&)> change)
{
    change(r);
    return r;
}

TEST(HistoryTexts, FailedTakesAreFailedStatusesAndEmptyTextsButNeverAgentEntries)
{
    struct Case
    {
        DictationRecord record;
        bool failed;
    };
    auto emptyInserted = dictation("a", "", now);
    auto cleanedEmpty
        = with(dictation("b", "raw words", now), [](auto& r) { r.cleanedTranscript = QString(); });
    auto agentEmpty = with(dictation("c", "", now), [](auto& r) { r.errorCode = "agent_failed"; });
    for (const Case& c : { Case { emptyInserted, true }, Case { cleanedEmpty, true },
             Case { agentEmpty, false }, Case { dictation("d", "ok", now, "failed"), true },
             Case { dictation("e", "ok", now, "queuedForRetry"), true },
             Case { dictation("f", "ok", now, "Failed"), false } })
        EXPECT_EQ(HistoryTexts::isFailedTake(c.record), c.failed) << c.record.id.toStdString();
}

TEST(HistoryTexts, FailureLinesByStatusCodeAndKeptAudio)
{
    struct Case
    {
        const char* status;
        const char* code;
        bool audio;
        std::optional<double> seconds;
        QString line;
    };
    for (const Case& c : { Case { "failed", "audio_purged", true, 4,
                               "Couldn't transcribe · audio deleted by your retention setting" },
             Case { "failed", "tooNoisy", true, std::nullopt,
                 "Too noisy — no speech heard · audio saved" },
             Case { "failed", "bad_request", false, 4, "Couldn't process this one" },
             Case { "failed", "model", true, 7.4,
                 "Model not available to your key · 0:07 of audio saved" },
             Case { "failed", "", false, 4, "Couldn't transcribe" },
             Case { "cancelled", "", false, 75.5,
                 "Cancelled · audio deleted by your retention setting" },
             Case { "cancelled", "", true, 75.5, "Cancelled · 1:16 of audio saved" },
             Case { "queuedForRetry", "", true, 125, "Waiting to go online · 2:05 of audio saved" },
             Case { "inserted", "", false, 4, "Couldn't transcribe" } }) {
        auto r = dictation("x", "", now, QString::fromLatin1(c.status));
        if (*c.code)
            r.errorCode = QString::fromLatin1(c.code);
        r.durationSeconds = c.seconds;
        EXPECT_EQ(HistoryTexts::failureLine(r, c.audio), c.line) << c.status << " " << c.code;
    }
}

TEST(HistoryTexts, StatusWordsSummariesAndLengths)
{
    auto waiting = dictation("w", "hello", now.addSecs(-299), "awaitingChip");
    EXPECT_EQ(HistoryTexts::statusWord(waiting, now)->word, QStringLiteral("Ready to paste"));
    EXPECT_TRUE(HistoryTexts::statusWord(waiting, now)->accented);
    waiting.startedAt = now.addSecs(-300);
    EXPECT_EQ(HistoryTexts::statusWord(waiting, now)->word, QStringLiteral("Not typed"));
    EXPECT_FALSE(HistoryTexts::statusWord(dictation("n", "", now, "failed"), now));
    EXPECT_FALSE(HistoryTexts::statusWord(dictation("i", "x", now), now));

    auto one = dictation("o", "word", now);
    one.durationSeconds = std::nullopt;
    EXPECT_EQ(HistoryTexts::summaryLine(one), QStringLiteral("1 word"));
    auto many = dictation("m", "  two   words\nthree ", now);
    many.durationSeconds = 18;
    EXPECT_EQ(HistoryTexts::summaryLine(many), QStringLiteral("3 words · 0:18"));
    auto emptyMessage = dictation("e", "", now, "failed");
    emptyMessage.errorMessage = QString();
    EXPECT_EQ(HistoryTexts::summaryLine(emptyMessage), QString());
    emptyMessage.errorMessage = QString(200, QLatin1Char('m'));
    EXPECT_EQ(HistoryTexts::summaryLine(emptyMessage).size(), 120);

    for (const auto& [seconds, text] :
        std::vector<std::pair<double, const char*>> { { 0, "0:00" }, { 7.4, "0:07" },
            { 59.5, "1:00" }, { 125, "2:05" }, { 4500, "75:00" }, { -3, "0:00" }, { 0.6, "0:01" } })
        EXPECT_EQ(HistoryTexts::minutesSeconds(seconds), QString::fromLatin1(text)) << seconds;
}

// The open row's timing line: the status's own label, the app only beside a text, the day and
// time, readiness in the user's number form, and audio not kept only for a text.
TEST(HistoryTexts, TimingLinesByStatusAppReadinessAndAudio)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 5));
    const QString when = QLocale().toString(at.date(), QStringLiteral("MMM d, yyyy"))
        + QStringLiteral(", ") + QLocale().toString(at.time(), Text::shortTimeFormat(QLocale()));
    struct Case
    {
        DictationRecord record;
        bool hasAudio;
        QString line;
    };
    const Case cases[] = {
        { dictation("i", "hi", at), true, "Typed at the cursor in gedit · " + when },
        { with(dictation("p", "hi", at, "awaitingChip"),
              [](DictationRecord& r) { r.pipelineSeconds = 1.26; }),
            false,
            "Ready to paste in gedit · " + when
                + " · ready 1,3 s after you let go · audio not kept" },
        { with(dictation("n", "hi", at, "copiedToClipboard"),
              [](DictationRecord& r) { r.targetAppName = QString(); }),
            true, "Copied to the clipboard · " + when },
        { dictation("f", "", at, "failed"), false, "Failed · " + when },
        { dictation("q", "", at, "queuedForRetry"), true,
            "Queued — retries automatically · " + when },
        { dictation("h", "hi", at, "heldSecure"), true,
            "Kept — a secure field blocked typing in gedit · " + when },
        { dictation("t", "", at, "transcribing"), false, "transcribing · " + when },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.id.toStdString());
        EXPECT_EQ(HistoryTexts::timingLine(c.record, c.hasAudio), c.line);
    }
    for (const auto& [status, label] : std::vector<std::pair<const char*, const char*>> {
             { "recovered", "Recovered — use Copy to grab the text" },
             { "silent", "No speech detected" }, { "cancelled", "Cancelled" },
             { "recorded", "recorded" }, { "nonsense", "nonsense" } })
        EXPECT_EQ(
            HistoryTexts::timingStatus(QString::fromLatin1(status)), QString::fromUtf8(label));
    QLocale::setDefault(before);
}

// The whole error shows under a failure only once the summary line had to cut it.
TEST(HistoryTexts, TheFullErrorIsShownOnlyPastTheSummarysLength)
{
    auto failure = dictation("f", "", now, "failed");
    failure.errorMessage = QString(121, QLatin1Char('e'));
    EXPECT_EQ(HistoryTexts::summaryLine(failure).size(), 120);
    EXPECT_EQ(HistoryTexts::fullErrorMessage(failure), failure.errorMessage);
    failure.errorMessage = QString(120, QLatin1Char('e'));
    EXPECT_EQ(HistoryTexts::fullErrorMessage(failure), std::nullopt);
    failure.errorMessage = std::nullopt;
    EXPECT_EQ(HistoryTexts::fullErrorMessage(failure), std::nullopt);
    auto typed = dictation("t", "hi", now);
    typed.errorMessage = QString(300, QLatin1Char('e'));
    EXPECT_EQ(HistoryTexts::fullErrorMessage(typed), std::nullopt);
}

TEST(HistoryTexts, RawValuesDayLabelsRetentionAndCounts)
{
    EXPECT_EQ(HistoryTexts::filterFromRaw("withAudio"), HistoryFilter::withAudio);
    EXPECT_FALSE(HistoryTexts::filterFromRaw("Failed"));
    EXPECT_FALSE(HistoryTexts::filterFromRaw(""));
    EXPECT_EQ(HistoryTexts::sectionFromRaw("Agent"), HistorySection::all);
    EXPECT_EQ(HistoryTexts::sectionFromRaw(""), HistorySection::all);
    EXPECT_EQ(HistoryTexts::sectionFromRaw("dictations"), HistorySection::dictations);

    const QDateTime seen(QDate(2026, 1, 2), QTime(10, 0));
    EXPECT_EQ(HistoryTexts::dayLabel(QDate(2026, 1, 2), seen), QStringLiteral("Today"));
    EXPECT_EQ(HistoryTexts::dayLabel(QDate(2026, 1, 1), seen), QStringLiteral("Yesterday"));
    EXPECT_TRUE(HistoryTexts::dayLabel(QDate(2025, 12, 31), seen).contains("2025"));
    EXPECT_FALSE(HistoryTexts::dayLabel(
        QDate(2026, 3, 3).addYears(0), QDateTime(QDate(2026, 6, 1), QTime(9, 0)))
                     .contains("2026"));

    EXPECT_EQ(HistoryTexts::retentionSummary(-1), QStringLiteral("audio isn't kept"));
    EXPECT_EQ(HistoryTexts::retentionSummary(-30), QStringLiteral("audio isn't kept"));
    EXPECT_EQ(HistoryTexts::retentionSummary(2), QStringLiteral("audio kept 2 days"));
    EXPECT_EQ(HistoryTexts::retentionSummary(1), QStringLiteral("audio kept 24 hours"));

    EXPECT_EQ(HistoryTexts::banner(1),
        QStringLiteral("1 recording didn't make it. Retry it, or let it go."));
    EXPECT_EQ(HistoryTexts::discardTitle(1),
        QStringLiteral("Discard 1 recording that didn't transcribe?"));
    EXPECT_EQ(HistoryTexts::discardAction(1), QStringLiteral("Discard Recording"));
    EXPECT_EQ(HistoryTexts::discardTitle(2),
        QStringLiteral("Discard 2 recordings that didn't transcribe?"));
    EXPECT_EQ(HistoryTexts::discardAction(2), QStringLiteral("Discard 2 Recordings"));
    EXPECT_EQ(HistoryTexts::filterLabel(0), QStringLiteral("Filter"));
    EXPECT_EQ(HistoryTexts::filterLabel(3), QStringLiteral("Filter, 3 failed"));
    EXPECT_EQ(HistoryTexts::failedItem(0), QStringLiteral("Failed"));
    EXPECT_EQ(HistoryTexts::failedItem(3), QStringLiteral("Failed (3)"));
    // Spelled as the settings' key cap spells it, never a second way.
    const std::pair<HotkeyKey, const char*> keys[]
        = { { HotkeyKey::fn, "fn" }, { HotkeyKey::rightCommand, "Right Super" },
              { HotkeyKey::rightOption, "Right Alt" }, { HotkeyKey::rightControl, "Right Ctrl" } };
    for (const auto& [key, name] : keys)
        EXPECT_EQ(HistoryTexts::hotkeyName(key), QString::fromLatin1(name));
}

TEST(HistoryTexts, EmptyStatesAndRightToLeft)
{
    auto searching = HistoryTexts::filteredEmpty("  zebra ", HistoryFilter::failed, 7);
    EXPECT_EQ(searching.title, QStringLiteral("No dictations failed match “zebra”."));
    EXPECT_EQ(HistoryTexts::filteredEmpty("   ", HistoryFilter::all, 7).title,
        QStringLiteral("Nothing to show."));
    EXPECT_EQ(HistoryTexts::filteredEmpty("", HistoryFilter::withAudio, -1).message,
        QStringLiteral("Audio isn't kept — you can change that in Settings."));
    EXPECT_EQ(HistoryTexts::filteredEmpty("", HistoryFilter::withAudio, 0).message,
        QStringLiteral("Audio is removed by your retention setting."));

    EXPECT_TRUE(HistoryTexts::isRightToLeft(QStringLiteral("12, שלום")));
    EXPECT_TRUE(HistoryTexts::isRightToLeft(QStringLiteral("مرحبا hello")));
    EXPECT_FALSE(HistoryTexts::isRightToLeft(QStringLiteral("hello مرحبا")));
    EXPECT_FALSE(HistoryTexts::isRightToLeft(QStringLiteral("123 !")));
}

TEST(HistoryTexts, AJumpSearchesTheFirstFiveWordsOfTheCitedText)
{
    auto seven = dictation("seven", "one  two three four five six seven", now);
    auto none = dictation("none", "", now);
    auto empty = with(dictation("empty", "", now), [](auto& r) { r.rawTranscript = QString(); });
    const std::vector<DictationRecord> records { seven, none, empty };
    EXPECT_EQ(HistoryTexts::jumpQuery(records, "seven"), QStringLiteral("one two three four five"));
    EXPECT_EQ(HistoryTexts::jumpQuery(records, "none"), std::nullopt);
    EXPECT_EQ(HistoryTexts::jumpQuery(records, "empty"), QString());
    EXPECT_EQ(HistoryTexts::jumpQuery(records, "gone"), std::nullopt);
}

} // namespace
} // namespace lumavert
