#include "app/transcribe/TranscribeRows.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Stage = ImportQueue::Stage;
using Case = ImportQueue::Stage::Case;
using Phase = RecordingWaveform::Phase;

Meeting item(std::optional<Meeting::Kind> kind)
{
    Meeting meeting(
        QUuid::createUuid(), QDateTime(QDate(2026, 3, 4), QTime(9, 30), Qt::UTC), false);
    if (kind)
        meeting.setKind(*kind);
    return meeting;
}

TEST(TranscribeRowsTest, SymbolAndWordFollowTheKind)
{
    struct Row
    {
        const char* name;
        std::optional<Meeting::Kind> kind;
        std::optional<bool> hasVideo;
        std::optional<QString> sourceName;
        const char* symbol;
        const char* word;
    };
    const std::vector<Row> cases {
        { "voice message", Meeting::Kind::voiceMessage, {}, {}, "waveform", "Voice message" },
        { "video flag wins", Meeting::Kind::recording, true, QStringLiteral("a.mp3"), "film",
            "Recording" },
        { "audio flag wins", Meeting::Kind::recording, false, QStringLiteral("a.MOV"), "mic",
            "Recording" },
        { "video by extension", Meeting::Kind::recording, {}, QStringLiteral("Call.MKV"), "film",
            "Recording" },
        { "audio by extension", Meeting::Kind::recording, {}, QStringLiteral("memo.m4a"), "mic",
            "Recording" },
        { "no source name", Meeting::Kind::recording, {}, {}, "mic", "Recording" },
        { "transcript", Meeting::Kind::transcript, {}, {}, "doc.text", "Transcript" },
        { "meeting", Meeting::Kind::meeting, {}, {}, "person.2", "Meeting" },
        { "no kind", std::nullopt, {}, {}, "person.2", "Meeting" },
    };
    for (const Row& c : cases) {
        Meeting meeting = item(c.kind);
        meeting.hasVideo = c.hasVideo;
        meeting.sourceName = c.sourceName;
        EXPECT_EQ(TranscribeRows::symbolName(meeting), QString::fromUtf8(c.symbol)) << c.name;
        EXPECT_EQ(TranscribeRows::kindWord(meeting), QString::fromUtf8(c.word)) << c.name;
    }
}

TEST(TranscribeRowsTest, AnUnknownKindIsShownAsAMeeting)
{
    Meeting meeting = item(std::nullopt);
    meeting.kindRaw = QStringLiteral("podcast");
    EXPECT_EQ(TranscribeRows::symbolName(meeting), "person.2");
    EXPECT_EQ(TranscribeRows::kindWord(meeting), "Meeting");
}

TEST(TranscribeRowsTest, LanguageNameIsTheEnglishNameOfTheBaseCode)
{
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases {
        { QStringLiteral("pt-BR"), QStringLiteral("Portuguese") },
        { QStringLiteral("de"), QStringLiteral("German") },
        { QStringLiteral("ja-JP"), QStringLiteral("Japanese") },
        { QStringLiteral("zz"), std::nullopt },
        { QStringLiteral("-BR"), std::nullopt },
        { QStringLiteral(""), std::nullopt },
        { std::nullopt, std::nullopt },
        { QStringLiteral("not a tag"), std::nullopt },
    };
    for (const auto& [tag, name] : cases)
        EXPECT_EQ(TranscribeRows::languageName(tag), name) << tag.value_or("<none>").toStdString();
}

TEST(TranscribeRowsTest, DetailsLineLeavesOutANullLengthAndAnUnnamedLanguage)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    Meeting meeting = item(Meeting::Kind::recording);
    meeting.startedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30)).toUTC();
    const QString date = locale.toString(QDate(2026, 3, 4), QStringLiteral("MMMM d, yyyy"));

    const QString bare = TranscribeRows::detailsLine(meeting, locale);
    EXPECT_TRUE(bare.startsWith(date)) << bare.toStdString();
    EXPECT_TRUE(bare.contains(QStringLiteral("9:30"))) << bare.toStdString();
    EXPECT_FALSE(bare.contains(QStringLiteral(" · "))) << bare.toStdString();

    meeting.duration = 95;
    meeting.spokenLanguage = QStringLiteral("pt-BR");
    const QString full = TranscribeRows::detailsLine(meeting, locale);
    EXPECT_EQ(full, bare + " · " + meeting.durationText() + " · Portuguese");

    meeting.spokenLanguage = QStringLiteral("zz");
    EXPECT_EQ(TranscribeRows::detailsLine(meeting, locale), bare + " · " + meeting.durationText());
}

TEST(TranscribeRowsTest, ProgressTextByKindAndStage)
{
    struct Row
    {
        const char* name;
        Meeting::Kind kind;
        std::optional<Stage> stage;
        bool hasVideo;
        bool hasSegments;
        const char* text;
    };
    const std::vector<Row> cases {
        { "recording in parts", Meeting::Kind::recording, Stage::transcribing(2, 5), false, false,
            "Transcribing…" },
        { "voice message in parts", Meeting::Kind::voiceMessage, Stage::transcribing(2, 5), false,
            false, "Transcribing part 3 of 5…" },
        { "last part counted at most total", Meeting::Kind::voiceMessage, Stage::transcribing(5, 5),
            false, false, "Transcribing part 5 of 5…" },
        { "one part", Meeting::Kind::transcript, Stage::transcribing(0, 1), false, false,
            "Transcribing…" },
        { "waiting", Meeting::Kind::recording, Stage::of(Case::waiting), false, false, "Waiting…" },
        { "reading a video", Meeting::Kind::recording, Stage::of(Case::reading), true, false,
            "Taking the audio out of the video…" },
        { "reading audio", Meeting::Kind::recording, Stage::of(Case::reading), false, false,
            "Reading the file…" },
        { "matching", Meeting::Kind::recording, Stage::of(Case::matching), false, true,
            "Matching the voices…" },
        { "naming", Meeting::Kind::recording, Stage::of(Case::naming), false, true,
            "Finding names…" },
        { "writing", Meeting::Kind::recording, Stage::of(Case::writing), false, true,
            "Writing notes…" },
        { "transcript without a stage", Meeting::Kind::transcript, std::nullopt, false, false,
            "Writing notes…" },
        { "no stage, no text yet", Meeting::Kind::voiceMessage, std::nullopt, false, false,
            "Transcribing…" },
        { "no stage, text there", Meeting::Kind::recording, std::nullopt, false, true,
            "Writing notes…" },
    };
    for (const Row& c : cases) {
        Meeting meeting = item(c.kind);
        meeting.status = Meeting::Status::processing();
        meeting.hasVideo = c.hasVideo;
        if (c.hasSegments)
            meeting.transcript = { { QStringLiteral("You"), QStringLiteral("Hello"), 0.0 } };
        EXPECT_EQ(TranscribeRows::progressText(meeting, c.stage), QString::fromUtf8(c.text))
            << c.name;
    }
}

TEST(TranscribeRowsTest, WaveformOnlyForAProcessedRecordingAndItsPhaseFollowsTheStage)
{
    Meeting recording = item(Meeting::Kind::recording);
    recording.status = Meeting::Status::processing();
    EXPECT_TRUE(TranscribeRows::showsWaveform(recording));
    Meeting voice = item(Meeting::Kind::voiceMessage);
    voice.status = Meeting::Status::processing();
    EXPECT_FALSE(TranscribeRows::showsWaveform(voice));
    recording.status = Meeting::Status::ready();
    EXPECT_FALSE(TranscribeRows::showsWaveform(recording));

    const std::vector<std::pair<std::optional<Stage>, Phase>> cases {
        { Stage::transcribing(1, 5), Phase::transcribing },
        { Stage::of(Case::waiting), Phase::reading },
        { Stage::of(Case::reading), Phase::reading },
        { Stage::of(Case::matching), Phase::writing },
        { Stage::of(Case::naming), Phase::writing },
        { Stage::of(Case::writing), Phase::writing },
        { std::nullopt, Phase::reading },
    };
    for (const auto& [stage, phase] : cases)
        EXPECT_EQ(TranscribeRows::phase(recording, stage), phase)
            << TranscribeRows::phaseName(phase).toStdString();
    recording.pieceCount = 3;
    EXPECT_EQ(TranscribeRows::phase(recording, std::nullopt), Phase::writing);
}

TEST(TranscribeRowsTest, ExcerptIsTheSummaryExceptForVoiceMessages)
{
    const std::vector<Meeting::Segment> segments { { QStringLiteral("A"), QStringLiteral("Hi"),
                                                       0.0 },
        { QStringLiteral("B"), QStringLiteral("there."), 1.0 } };
    Meeting voice = item(Meeting::Kind::voiceMessage);
    voice.summary = QStringLiteral("A greeting");
    voice.transcript = segments;
    EXPECT_EQ(TranscribeRows::excerpt(voice), "Hi there.");

    Meeting recording = item(Meeting::Kind::recording);
    recording.summary = QStringLiteral("A greeting");
    recording.transcript = segments;
    EXPECT_EQ(TranscribeRows::excerpt(recording), "A greeting");
    recording.summary.clear();
    EXPECT_EQ(TranscribeRows::excerpt(recording), "Hi there.");
    recording.transcript.clear();
    EXPECT_EQ(TranscribeRows::excerpt(recording), "");
}

} // namespace
} // namespace lumavert
