#pragma once

// What the tests of kept audio, the transcript player and its bar share: a store in a
// temporary folder beside an imports folder, a playable check and voice playback that only
// record, a meeting controller's phase, and a media player that plays nothing.

#include "app/news/MeetingControlling.h"
#include "app/transcribe/TranscribeAudio.h"
#include "app/transcribe/TranscriptPlayer.h"
#include "core/meetings/MeetingStore.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/fake/FakeMediaPlayer.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lumavert::test {

class RecordedPlayableCheck final : public PlayableCheck
{
public:
    bool hasPlayableAudio(const QString& path) override
    {
        asked.append(path);
        return playable.contains(path);
    }
    QSet<QString> playable;
    QStringList asked;
};

class RecordedVoicePlayback final : public VoicePlaybackStop
{
public:
    void stopPlayback() override { ++stops; }
    int stops = 0;
};

class PhaseController final : public MeetingControlling
{
public:
    Phase phase() const override { return current; }
    bool demoRunning() const override { return false; }
    std::optional<MeetingSummary> loadMeeting(const QUuid&) override { return std::nullopt; }
    void record() { current = Phase { QUuid::createUuid(), QDateTime::currentDateTimeUtc() }; }
    Phase current;
};

class KeptAudioFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(importsFolder());
        playable = std::make_shared<RecordedPlayableCheck>();
        dialogs = std::make_shared<FakeFileDialogs>();
        media = std::make_shared<FakeMediaPlayer>();
        audio = std::make_shared<TranscribeAudio>(
            TranscribeAudio::Services { store(), importsFolder(), playable, &voice, dialogs });
    }

    MeetingStore store() const { return MeetingStore(root.filePath(QStringLiteral("meetings"))); }
    QString importsFolder() const { return root.filePath(QStringLiteral("imports")); }

    Meeting item(Meeting::Kind kind = Meeting::Kind::voiceMessage,
        Meeting::Status status = Meeting::Status::ready(), double duration = 100)
    {
        Meeting meeting(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), false);
        meeting.setKind(kind);
        meeting.status = status;
        meeting.duration = duration;
        meeting.title = QStringLiteral("Call with Ana");
        return meeting;
    }
    Meeting saved(Meeting meeting)
    {
        EXPECT_TRUE(store().save(meeting).has_value());
        return meeting;
    }
    // A file of a few bytes in the item's folder.
    QString put(const Meeting& meeting, const QString& name, const QByteArray& bytes = "data")
    {
        return write(store().folderURL(meeting.id) + u'/' + name, bytes);
    }
    static QString write(const QString& path, const QByteArray& bytes = "data")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    TranscriptPlayer::Services playerServices()
    {
        return TranscriptPlayer::Services { audio, &phase, &voice, media };
    }

    QTemporaryDir root;
    std::shared_ptr<RecordedPlayableCheck> playable;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::shared_ptr<FakeMediaPlayer> media;
    std::shared_ptr<TranscribeAudio> audio;
    RecordedVoicePlayback voice;
    PhaseController phase;
};

} // namespace lumavert::test
