#include "app/meetings/MeetingImport.h"

#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/KeychainStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumavert;
using namespace std::chrono_literals;

namespace {

// Media answers by file name: "long" files are recordings, "video" files have video, "silent"
// ones have no sound.
class NamedProbe final : public AudioImportController::MediaProbe
{
public:
    QCoro::Task<tl::expected<AudioImport::Probe, AudioImport::Failure>> probe(QString path) override
    {
        if (path.contains(QLatin1String("silent")))
            co_return tl::unexpected(AudioImport::Failure::noAudio());
        co_return AudioImport::Probe { path.contains(QLatin1String("long")) ? 1200.0 : 30.0,
            path.contains(QLatin1String("video")) };
    }
    bool hasRoom(const QString&, double) override { return true; }
};

class MeetingImportTest : public ::testing::Test
{
protected:
    MeetingImportTest()
    {
        test::freshDefaults();
        SecretStore::install(secrets);
        KeychainStore::save(QStringLiteral("AIza-test-key"));
        MeetingImport::Services services;
        services.clock = &clock;
        services.dialogs = dialogs;
        services.queue = &queue;
        services.store = store;
        services.probe = std::make_shared<NamedProbe>();
        import = std::make_unique<MeetingImport>(std::move(services));
    }

    QString file(const QString& name, const QByteArray& bytes = "media")
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }

    // Opens and waits for the batch to end.
    void open(const QStringList& paths, bool toTranscribe, bool asMeeting,
        std::optional<QString> reply = std::nullopt)
    {
        QSignalSpy ended(import.get(), &MeetingImport::meetingsImported);
        import->open(paths, reply, toTranscribe, asMeeting);
        test::spinUntil([&] { return !ended.isEmpty(); }, 2000);
    }

    QTemporaryDir temporary;
    QDir dir { temporary.path() };
    MeetingStore store { temporary.path() + QStringLiteral("/meetings") };
    FakeClock clock;
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    RecordingImportQueue queue { clock };
    std::unique_ptr<MeetingImport> import;
};

TEST_F(MeetingImportTest, RefusedFilesAreNamedInOneSentence)
{
    EXPECT_EQ(MeetingImport::refusedSentence({ QStringLiteral("/x/notes.pages") }),
        QStringLiteral("Lumavert can't open notes.pages"));
    EXPECT_EQ(MeetingImport::refusedSentence({ QStringLiteral("/x/a.xyz"),
                  QStringLiteral("/y/b.xyz"), QStringLiteral("c.xyz") }),
        QStringLiteral("Lumavert can't open 3 of these files (a.xyz, b.xyz…)"));
    EXPECT_EQ(MeetingImport::refusedSentence({ QStringLiteral("a.xyz"), QStringLiteral("b.xyz") }),
        QStringLiteral("Lumavert can't open 2 of these files (a.xyz, b.xyz…)"));
    EXPECT_EQ(MeetingImport::refusedSentence({}), QString());
}

TEST_F(MeetingImportTest, FoldersAreSkippedAndOnlyRefusedFilesStartNothing)
{
    QSignalSpy shown(import.get(), &MeetingImport::messageShown);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    dir.mkpath(folder);
    open({ folder, file(QStringLiteral("talk.m4a")) }, true, false);
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(queue.enqueued.size(), 1u);
    EXPECT_TRUE(FeatureChecklist().isDone(FeatureChecklist::Item::meeting));

    test::freshDefaults();
    KeychainStore::save(QStringLiteral("AIza-test-key"));
    QSignalSpy ended(import.get(), &MeetingImport::meetingsImported);
    import->open({ file(QStringLiteral("notes.pages"), "PK\x03\x04") }, std::nullopt, true, false);
    test::spinUntil([] { return false; }, 50);
    EXPECT_TRUE(ended.isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().front().toString(), QStringLiteral("Lumavert can't open notes.pages"));
    EXPECT_FALSE(FeatureChecklist().isDone(FeatureChecklist::Item::meeting));
    EXPECT_EQ(queue.enqueued.size(), 1u);
}

TEST_F(MeetingImportTest, SentencesWaitTheirTurnInsteadOfReplacingEachOther)
{
    QSignalSpy shown(import.get(), &MeetingImport::messageShown);
    open({ file(QStringLiteral("a silent.m4a")), file(QStringLiteral("b silent.m4a")),
             file(QStringLiteral("c.txt"), "") },
        false, false);
    const QString silent = AudioImport::Failure::noAudio().message();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).front().toString(), silent + QStringLiteral(" (a silent.m4a)"));
    clock.advance(std::chrono::seconds(MeetingImport::messageSeconds) - 1ms);
    EXPECT_EQ(shown.size(), 1);
    clock.advance(1ms);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(1).front().toString(), silent + QStringLiteral(" (b silent.m4a)"));
    clock.advance(std::chrono::seconds(MeetingImport::messageSeconds));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.at(2).front().toString(), QStringLiteral("There's no transcript in c.txt."));
    clock.advance(std::chrono::seconds(MeetingImport::messageSeconds));
    EXPECT_EQ(shown.size(), 3);
    EXPECT_TRUE(import->messages().empty());
    EXPECT_TRUE(queue.enqueued.empty());
}

TEST_F(MeetingImportTest, TheResultShowsWhereTheUserStarted)
{
    QSignalSpy transcribe(import.get(), &MeetingImport::transcribeRequested);
    QSignalSpy voices(import.get(), &MeetingImport::voiceMessagesRequested);
    QSignalSpy opened(import.get(), &MeetingImport::meetingOpenRequested);

    // The Transcribe page's panel: its list, for two files.
    open({ file(QStringLiteral("note.m4a")), file(QStringLiteral("long.m4a")) }, true, false);
    ASSERT_EQ(transcribe.size(), 1);
    EXPECT_EQ(transcribe.takeFirst().front().toString(), QString());
    EXPECT_EQ(queue.enqueued.size(), 2u);

    // Opened with the application: a voice message goes to its panel with the reply target.
    open({ file(QStringLiteral("hello.m4a")) }, false, false, QStringLiteral("org.gnome.gedit"));
    ASSERT_EQ(voices.size(), 1);
    EXPECT_EQ(voices.front().at(1).toString(), QStringLiteral("org.gnome.gedit"));
    EXPECT_EQ(voices.front().front().value<QList<QUuid>>(), QList<QUuid> { queue.enqueued.back() });
    EXPECT_TRUE(transcribe.isEmpty());

    // A recording opened with the application opens its own item.
    open({ file(QStringLiteral("long video.mp4")) }, false, false);
    ASSERT_EQ(transcribe.size(), 1);
    EXPECT_EQ(transcribe.takeFirst().front().toString(),
        queue.enqueued.back().toString(QUuid::WithoutBraces));

    // A transcript through the Meetings page's panel opens that meeting; two open nothing.
    open({ file(QStringLiteral("call.txt"), "Ana: Hello\n") }, true, true);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().front().value<QUuid>(), queue.enqueued.back());
    EXPECT_EQ(store.load(queue.enqueued.back())->kind(), Meeting::Kind::meeting);
    open({ file(QStringLiteral("one.txt"), "Ana: Hi\n"),
             file(QStringLiteral("two.txt"), "Ben: Yo\n") },
        true, true);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(transcribe.isEmpty());
}

TEST_F(MeetingImportTest, ATranscriptOpenedWithTheApplicationTakesTheMeetingsRoad)
{
    const struct
    {
        const char* name;
        bool toTranscribe;
        bool asMeeting;
    } roads[] = {
        { "the Meetings page's panel", true, true },
        { "opened with the application", false, false },
    };
    const QByteArray vtt = "WEBVTT\n\n00:00:00.000 --> 00:00:02.000\nAna: Hello\n\n"
                           "00:00:02.000 --> 00:00:04.000\nBen: Hi there\n";
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        QSignalSpy transcribe(import.get(), &MeetingImport::transcribeRequested);
        QSignalSpy opened(import.get(), &MeetingImport::meetingOpenRequested);
        open({ file(QStringLiteral("call.vtt"), vtt) }, road.toTranscribe, road.asMeeting);
        ASSERT_EQ(opened.size(), 1);
        const QUuid id = opened.front().front().value<QUuid>();
        EXPECT_EQ(id, queue.enqueued.back());
        ASSERT_TRUE(store.load(id));
        EXPECT_EQ(store.load(id)->kind(), Meeting::Kind::meeting);
        EXPECT_EQ(store.load(id)->transcript.size(), 2u);
        EXPECT_TRUE(transcribe.isEmpty());
    }
}

TEST_F(MeetingImportTest, ThePanelAsksForItsFilesAndHandsThemOn)
{
    dialogs->openFilesAnswer = {};
    auto cancelled = import->showOpenPanel(true, true, true);
    ASSERT_TRUE(dialogs->lastRequest);
    EXPECT_EQ(dialogs->lastRequest->title, QStringLiteral("Import a transcript"));
    EXPECT_EQ(dialogs->lastRequest->acceptLabel, QStringLiteral("Import"));
    EXPECT_TRUE(dialogs->lastRequest->multiple);
    EXPECT_TRUE(dialogs->lastRequest->filters.front().patterns.contains(QStringLiteral("*.docx")));
    EXPECT_FALSE(dialogs->lastRequest->filters.front().patterns.contains(QStringLiteral("*.mp3")));
    test::spinUntil([] { return false; }, 20);
    EXPECT_TRUE(queue.enqueued.empty());

    dialogs->openFilesAnswer = { file(QStringLiteral("talk.m4a")) };
    QSignalSpy ended(import.get(), &MeetingImport::meetingsImported);
    auto chosen = import->showOpenPanel(false, false, false);
    EXPECT_EQ(dialogs->lastRequest->title, QStringLiteral("Transcribe audio or video"));
    EXPECT_EQ(dialogs->lastRequest->acceptLabel, QStringLiteral("Transcribe"));
    const QStringList patterns = dialogs->lastRequest->filters.front().patterns;
    for (const char* pattern : { "*.mp3", "*.mkv", "*.srt" })
        EXPECT_TRUE(patterns.contains(QString::fromLatin1(pattern))) << pattern;
    EXPECT_TRUE(
        dialogs->lastRequest->filters.front().mimeTypes.contains(QStringLiteral("video/*")));
    test::spinUntil([&] { return !ended.isEmpty(); }, 2000);
    EXPECT_EQ(queue.enqueued.size(), 1u);
}

} // namespace
