#include "app/transcribe/TranscribeAudio.h"

#include "tests/app/transcribe/KeptAudioFixture.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

class TranscribeAudioTest : public KeptAudioFixture
{
protected:
    QStringList names(const QStringList& paths)
    {
        QStringList out;
        for (const QString& path : paths)
            out.append(QFileInfo(path).fileName());
        return out;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void save(const Meeting& meeting) { QCoro::waitFor(audio->saveAudio(meeting)); }
};

TEST_F(TranscribeAudioTest, KeptFilesAreTheAudioOfTheFolderButNotPartialOnes)
{
    const Meeting meeting = saved(item());
    for (const char* name : { "audio.m4a", "mic.raw", "audio.partial.m4a", "system.CAF", "take.WAV",
             "notes.flac", "raw.pcm", "waveform.json", "cover.png", "m4a", "mic.raw.partial" })
        put(meeting, QString::fromLatin1(name));
    QDir(store().folderURL(meeting.id)).mkdir(QStringLiteral("folder.wav"));
    EXPECT_EQ(names(audio->keptAudioFiles(meeting)),
        (QStringList {
            "audio.m4a", "mic.raw", "notes.flac", "raw.pcm", "system.CAF", "take.WAV" }));
}

TEST_F(TranscribeAudioTest, AMissingFolderHasNoKeptFiles)
{
    const Meeting meeting = item();
    EXPECT_TRUE(audio->keptAudioFiles(meeting).isEmpty());
    EXPECT_FALSE(audio->hasKeptAudio(meeting));
}

TEST_F(TranscribeAudioTest, TheKeptCopyPlaysFirst)
{
    Meeting meeting = item();
    meeting.sourcePath = write(root.filePath(QStringLiteral("own/talk.m4a")));
    playable->playable.insert(*meeting.sourcePath);
    saved(meeting);
    const QString copy = put(meeting, QStringLiteral("audio.m4a"));
    EXPECT_EQ(audio->playableAudioURL(meeting, false), copy);
    EXPECT_TRUE(playable->asked.isEmpty()) << "our own copy needs no probe";
}

struct SourceCase
{
    const char* name;
    // Where the item's own file is, under the temporary root.
    const char* place;
    bool exists;
    bool plays;
    bool allowImportedCopy;
    bool returned;
};

class SourceFiles : public TranscribeAudioTest, public ::testing::WithParamInterface<SourceCase>
{
};

TEST_P(SourceFiles, PlayOnlyWhenThereAndPlayable)
{
    const SourceCase& c = GetParam();
    Meeting meeting = item();
    const QString path = root.filePath(QString::fromLatin1(c.place));
    if (c.exists)
        write(path);
    if (c.plays)
        playable->playable.insert(path);
    meeting.sourcePath = path;
    const auto found = audio->playableAudioURL(meeting, c.allowImportedCopy);
    EXPECT_EQ(found, c.returned ? std::optional(path) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceFiles,
    ::testing::Values(SourceCase { "OwnFile", "own/note.opus", true, true, false, true },
        SourceCase { "Gone", "own/note.opus", false, true, false, false },
        SourceCase { "VideoOnly", "own/clip.mp4", true, false, true, false },
        SourceCase { "ImportedForThePlayer", "imports/A1B2/note.opus", true, true, false, false },
        SourceCase { "ImportedForVoiceMessages", "imports/A1B2/note.opus", true, true, true, true },
        SourceCase { "BesideImportsIsNotInside", "imports2/note.opus", true, true, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranscribeAudioTest, NoSourcePathNoAudio)
{
    EXPECT_EQ(audio->playableAudioURL(item(), true), std::nullopt);
}

TEST_F(TranscribeAudioTest, ALinkIntoImportsCountsAsInside)
{
    const QString inside = write(importsFolder() + QStringLiteral("/C3/note.opus"));
    const QString link = root.filePath(QStringLiteral("elsewhere.opus"));
    ASSERT_TRUE(QFile::link(inside, link));
    EXPECT_TRUE(TranscribeAudio::isInside(link, importsFolder()));
    EXPECT_TRUE(
        TranscribeAudio::isInside(importsFolder() + "/C3/../C3/note.opus", importsFolder()));
    EXPECT_FALSE(TranscribeAudio::isInside(importsFolder(), importsFolder()));
    EXPECT_FALSE(TranscribeAudio::isInside(importsFolder() + "/../x.opus", importsFolder()));
}

TEST_F(TranscribeAudioTest, DeletingAReadyItemsCopiesKeepsEverythingElse)
{
    Meeting meeting = item();
    meeting.transcript = { { QStringLiteral("Ana"), QStringLiteral("See you at noon."), 0.0 } };
    meeting.gist = QStringLiteral("Lunch at noon.");
    meeting.sourcePath = write(root.filePath(QStringLiteral("own/note.opus")));
    saved(meeting);
    put(meeting, QStringLiteral("audio.m4a"));
    put(meeting, QStringLiteral("mic.raw"));
    const QString pieceJson = write(store().pieceJSONURL(meeting.id, 0));
    audio->deleteKeptAudio(meeting);
    EXPECT_EQ(voice.stops, 1);
    EXPECT_TRUE(audio->keptAudioFiles(meeting).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(pieceJson));
    EXPECT_TRUE(QFileInfo::exists(*meeting.sourcePath)) << "the user's own file is never touched";
    const auto stored = store().load(meeting.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->audioRemoved, true);
    EXPECT_EQ(stored->transcript, meeting.transcript);
    EXPECT_EQ(stored->gist, meeting.gist);
}

TEST_F(TranscribeAudioTest, DeletingMarksTheRecordEvenWithNothingLeft)
{
    const Meeting meeting = saved(item());
    audio->deleteKeptAudio(meeting);
    EXPECT_EQ(store().load(meeting.id)->audioRemoved, true);
}

struct IneligibleCase
{
    const char* name;
    Meeting::Kind kind;
    Meeting::Status status;
};

class IneligibleItems : public TranscribeAudioTest,
                        public ::testing::WithParamInterface<IneligibleCase>
{
};

TEST_P(IneligibleItems, AreLeftUntouched)
{
    const Meeting meeting = saved(item(GetParam().kind, GetParam().status));
    const QString copy = put(meeting, QStringLiteral("audio.m4a"));
    audio->deleteKeptAudio(meeting);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(store().load(meeting.id)->audioRemoved, std::nullopt);
    EXPECT_EQ(voice.stops, 0);
}

INSTANTIATE_TEST_SUITE_P(Items, IneligibleItems,
    ::testing::Values(
        IneligibleCase { "Transcribing", Meeting::Kind::recording, Meeting::Status::processing() },
        IneligibleCase {
            "Failed", Meeting::Kind::voiceMessage, Meeting::Status::failed("No audio") },
        IneligibleCase { "MeetingRecording", Meeting::Kind::meeting, Meeting::Status::ready() }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranscribeAudioTest, TheStoredRecordDecidesNotTheOneGiven)
{
    Meeting meeting = saved(item(Meeting::Kind::recording, Meeting::Status::processing()));
    const QString copy = put(meeting, QStringLiteral("audio.m4a"));
    meeting.status = Meeting::Status::ready();
    audio->deleteKeptAudio(meeting);
    EXPECT_TRUE(QFileInfo::exists(copy));
    audio->deleteKeptAudio(item());
    EXPECT_EQ(voice.stops, 0) << "an item the store cannot read is left alone";
}

TEST_F(TranscribeAudioTest, PurgeAndCountGoOverTheEligibleItems)
{
    const Meeting ready = saved(item());
    const Meeting readyGone = saved(item(Meeting::Kind::transcript));
    const Meeting running = saved(item(Meeting::Kind::recording, Meeting::Status::processing()));
    const Meeting meeting = saved(item(Meeting::Kind::meeting));
    put(ready, QStringLiteral("mic.raw"));
    put(running, QStringLiteral("audio.m4a"));
    const QString meetingAudio = put(meeting, QStringLiteral("audio.m4a"));
    const std::vector<Meeting> all { ready, readyGone, running, meeting };
    EXPECT_EQ(audio->itemsWithKeptAudioCount(all), 1);
    audio->purgeKeptAudio(all);
    EXPECT_EQ(audio->itemsWithKeptAudioCount(all), 0) << "switching the setting off asks nothing";
    EXPECT_EQ(store().load(ready.id)->audioRemoved, true);
    EXPECT_EQ(store().load(readyGone.id)->audioRemoved, true);
    EXPECT_EQ(store().load(running.id)->audioRemoved, std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(meetingAudio));
}

TEST_F(TranscribeAudioTest, SavingWithoutTheCopyShowsNoDialog)
{
    save(saved(item()));
    EXPECT_EQ(dialogs->saves, 0);
}

TEST_F(TranscribeAudioTest, SavingCopiesUnderTheExportName)
{
    const Meeting meeting = saved(item());
    put(meeting, QStringLiteral("audio.m4a"), "the kept copy");
    const QString target = root.filePath(QStringLiteral("out/Call.m4a"));
    QDir().mkpath(QFileInfo(target).path());
    dialogs->saveAnswer = target;
    save(meeting);
    EXPECT_EQ(dialogs->saves, 1);
    EXPECT_EQ(dialogs->lastProposedName, meeting.exportFileName() + QStringLiteral(".m4a"));
    ASSERT_EQ(dialogs->lastFilters.size(), 1u);
    EXPECT_EQ(dialogs->lastFilters[0].patterns, QStringList { QStringLiteral("*.m4a") });
    EXPECT_EQ(read(target), "the kept copy");
}

TEST_F(TranscribeAudioTest, SavingOverAFileReplacesIt)
{
    const Meeting meeting = saved(item());
    put(meeting, QStringLiteral("audio.m4a"), "new audio");
    const QString target = write(root.filePath(QStringLiteral("Call.m4a")), "old audio");
    dialogs->saveAnswer = target;
    save(meeting);
    EXPECT_EQ(read(target), "new audio");
}

TEST_F(TranscribeAudioTest, ACancelledSaveWritesNothing)
{
    const Meeting meeting = saved(item());
    put(meeting, QStringLiteral("audio.m4a"));
    dialogs->saveAnswer.reset();
    save(meeting);
    EXPECT_EQ(dialogs->saves, 1);
}

TEST_F(TranscribeAudioTest, AFailedCopyLeavesTheOldFile)
{
    const QString target = write(root.filePath(QStringLiteral("Call.m4a")), "old audio");
    EXPECT_FALSE(TranscribeAudio::copyReplacing(root.filePath(QStringLiteral("gone.m4a")), target));
    EXPECT_EQ(read(target), "old audio");
    const QString source = write(root.filePath(QStringLiteral("a.m4a")), "audio");
    EXPECT_FALSE(TranscribeAudio::copyReplacing(source, source)) << "a copy onto itself";
    EXPECT_EQ(read(source), "audio");
    EXPECT_FALSE(TranscribeAudio::copyReplacing(source, root.filePath(QStringLiteral("no/dir/x"))));
}

} // namespace
} // namespace lumavert::test
