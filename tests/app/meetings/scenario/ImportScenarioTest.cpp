#include "app/meetings/ImportQueue.h"
#include "app/meetings/ImportQueueServices.h"
#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingImport.h"
#include "core/foundation/KeychainStore.h"
#include "core/meetings/MeetingNotesClient.h"
#include "platform/Clock.h"
#include "platform/MediaReader.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/linux/BwrapMediaSandbox.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace lumavert;
using Answer = test::FakeGeminiServer::Answer;

namespace {

QByteArray wavHeader(quint32 dataBytes)
{
    QByteArray header;
    const auto add32 = [&](quint32 value) {
        const quint32 le = qToLittleEndian(value);
        header.append(reinterpret_cast<const char*>(&le), 4);
    };
    const auto add16 = [&](quint16 value) {
        const quint16 le = qToLittleEndian(value);
        header.append(reinterpret_cast<const char*>(&le), 2);
    };
    header.append("RIFF");
    add32(36 + dataBytes);
    header.append("WAVEfmt ");
    add32(16);
    add16(1);
    add16(1);
    add32(16000);
    add32(32000);
    add16(2);
    add16(16);
    header.append("data");
    add32(dataBytes);
    return header;
}

// Three seconds of a tone the decoder reads as speech-length audio.
QByteArray toneWav()
{
    QByteArray samples;
    for (int i = 0; i < 3 * 16000; ++i) {
        const auto value = qToLittleEndian(qint16(8000 * std::sin(2 * M_PI * 220 * i / 16000.0)));
        samples.append(reinterpret_cast<const char*>(&value), 2);
    }
    return wavHeader(quint32(samples.size())) + samples;
}

QByteArray generateAnswer(const QString& text)
{
    const QJsonObject answer { { QStringLiteral("candidates"),
        QJsonArray { QJsonObject { { QStringLiteral("content"),
            QJsonObject { { QStringLiteral("parts"),
                QJsonArray { QJsonObject { { QStringLiteral("text"), text } } } } } } } } } };
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

class ServerClients final : public MeetingController::NotesClients
{
public:
    explicit ServerClients(QUrl endpoint)
        : m_endpoint(std::move(endpoint))
    {
    }
    std::unique_ptr<MeetingNotesClient> make() override
    {
        return std::make_unique<MeetingNotesClient>(
            m_endpoint,
            [] { return std::optional(SecretBytes::fromUtf16(QStringLiteral("AIza-test-key"))); },
            Clock::system());
    }

private:
    QUrl m_endpoint;
};

class NoCaptures final : public MeetingController::Captures
{
public:
    std::shared_ptr<MeetingController::Capture> make(const QString&) override { return nullptr; }
};

class NoMicrophone final : public MeetingController::MicrophoneAccess
{
public:
    QCoro::Task<bool> request() override { co_return false; }
};

class ImportScenarioTest : public ::testing::Test
{
protected:
    ImportScenarioTest()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        test::freshDefaults();
        SecretStore::install(secrets);
        KeychainStore::save(QStringLiteral("AIza-test-key"));
        MediaSandbox::install(std::make_shared<BwrapMediaSandbox>());
        MediaReader::install(std::make_shared<NoMediaReader>());
        const QByteArray piece = generateAnswer(QStringLiteral(
            R"({"segments":[{"speaker":"Ana","text":"We ship on Friday.","start":"00:00"}]})"));
        for (int i = 0; i < 4; ++i)
            server.enqueue(
                "/v1beta/models/gemini-3.8-flash:generateContent", Answer::json(200, piece));

        queue
            = std::make_shared<ImportQueue>(Clock::system(), ImportQueueServices::sandboxDecoder());
        MeetingController::Services services;
        services.captures = std::make_shared<NoCaptures>();
        services.microphone = std::make_shared<NoMicrophone>();
        services.notesClients = std::make_shared<ServerClients>(server.endpoint());
        services.imports = queue;
        services.meterIntervalMs = 0;
        controller = std::make_unique<MeetingController>(store, services);
        queue->setWork(ImportQueueServices::controllerWork(*controller, Clock::system()));
        QObject::connect(controller.get(), &MeetingControlling::happened,
            [this](const MeetingController::Event& event) {
                if (const auto* ready
                    = std::get_if<MeetingController::Event::NotesReady>(&event.value))
                    readyIds << ready->meeting;
                if (const auto* failed
                    = std::get_if<MeetingController::Event::NotesFailed>(&event.value))
                    failures << failed->message;
            });

        MeetingImport::Services importing;
        importing.clock = &Clock::system();
        importing.queue = queue.get();
        importing.store = store;
        importing.probe = AudioImportController::sandboxProbe();
        importing.sandbox = MediaSandbox::current();
        import = std::make_unique<MeetingImport>(std::move(importing));
        QObject::connect(import.get(), &MeetingImport::messageShown,
            [this](const QString& text) { shown << text; });
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }

    QTemporaryDir temporary;
    QDir dir { temporary.path() };
    MeetingStore store { temporary.path() + QStringLiteral("/meetings") };
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    test::FakeGeminiServer server;
    std::shared_ptr<ImportQueue> queue;
    std::unique_ptr<MeetingController> controller;
    std::unique_ptr<MeetingImport> import;
    QList<QUuid> readyIds;
    QStringList failures;
    QStringList shown;
};

TEST_F(ImportScenarioTest, AWavBecomesReadyWhileBadFilesFailAlone)
{
    if (!BwrapMediaSandbox().decoderPath())
        GTEST_SKIP() << "no ffmpeg here";
    const QString talk = file(QStringLiteral("talk.wav"), toneWav());
    const QString notes = file(QStringLiteral("notes.mp3"), "These are my notes, not audio.\n");
    const QString huge = file(QStringLiteral("huge.wav"), wavHeader(0xFFFFFF00u));
    {
        QFile sparse(huge);
        ASSERT_TRUE(sparse.open(QIODevice::ReadWrite));
        ASSERT_TRUE(sparse.resize(4LL * 1024 * 1024 * 1024));
    }

    // A file stored, then gone before its decode.
    const QString gone = file(QStringLiteral("gone.wav"), toneWav());
    std::optional<AudioImportController::Made> stored;
    [](QCoro::Task<AudioImportController::Made> made,
        std::optional<AudioImportController::Made>* into) -> QCoro::Task<void> {
        *into = co_await made;
    }(AudioImportController::makeMeeting(gone, false, store, AudioImportController::sandboxProbe(),
                                                              nullptr,
                                                              QDateTime::currentDateTimeUtc()),
                                                              &stored);
    ASSERT_TRUE(test::spinUntil([&] { return stored.has_value(); }, 20000));
    ASSERT_TRUE(*stored) << qPrintable(stored->error());
    ASSERT_TRUE(QFile::remove(gone));
    queue->enqueue((*stored)->id);

    QSignalSpy ended(import.get(), &MeetingImport::meetingsImported);
    import->open({ talk, notes, huge }, std::nullopt, false, false);
    ASSERT_TRUE(test::spinUntil([&] { return !ended.isEmpty(); }, 60000));
    ASSERT_TRUE(test::spinUntil(
        [&] { return queue->runningFiles().isEmpty() && queue->waitingOrder().isEmpty(); }, 90000));

    const std::vector<Meeting> meetings = store.loadAll();
    ASSERT_EQ(meetings.size(), 2u) << "only the WAV and the gone file were stored";
    const auto talkMeeting = std::find_if(meetings.begin(), meetings.end(),
        [](const Meeting& m) { return m.sourceName == QStringLiteral("talk.wav"); });
    ASSERT_NE(talkMeeting, meetings.end());
    EXPECT_EQ(talkMeeting->status, Meeting::Status::ready());
    EXPECT_EQ(talkMeeting->kind(), Meeting::Kind::voiceMessage);
    ASSERT_FALSE(talkMeeting->transcript.empty());
    EXPECT_EQ(talkMeeting->transcript.front().text, QStringLiteral("We ship on Friday."));
    EXPECT_TRUE(readyIds.contains(talkMeeting->id));

    EXPECT_EQ(store.load((*stored)->id)->status,
        Meeting::Status::failed(QString::fromUtf8(ImportQueue::sourceGoneSentence)));
    EXPECT_TRUE(failures.contains(QString::fromUtf8(ImportQueue::sourceGoneSentence)));

    // The refusals of the batch, in the order of the files' creation.
    ASSERT_TRUE(test::spinUntil([&] { return shown.size() >= 1; }, 1000));
    const QString unreadable = AudioImport::Failure::unreadable(QStringLiteral("mp3")).message()
        + QStringLiteral(" (notes.mp3)");
    EXPECT_EQ(shown.front(), unreadable);
    EXPECT_EQ(import->messages().size(), 2u) << "the second refusal waits its turn";
    EXPECT_TRUE(import->messages().back().startsWith(QStringLiteral("This recording is ")))
        << qPrintable(import->messages().back());
}

TEST_F(ImportScenarioTest, AnRtfTranscriptIsReadInTheSandbox)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/unrtf")).isExecutable())
        GTEST_SKIP() << "no unrtf here";
    const QString rtf = file(QStringLiteral("call.rtf"),
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\pard Ana: Hello there.\\par "
        "Ben: Hi.\\par}");
    const std::optional<QString> text
        = AudioImportController::readText(rtf, MediaSandbox::current().get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->trimmed(), QStringLiteral("Ana: Hello there.\nBen: Hi."));
    // Not a document: the converter's failure is no text.
    EXPECT_FALSE(AudioImportController::readText(
        file(QStringLiteral("fake.doc"), "plain words"), MediaSandbox::current().get()));
}

// What an import of a transcript says beside its meeting, or instead of one: a file that
// crashes its converter (nested past the converter's stack) can't be read; a file longer than
// the bound keeps its first lines and says so.
TEST_F(ImportScenarioTest, ATranscriptTheConverterCannotReadOrTooLongIsToldSo)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/unrtf")).isExecutable())
        GTEST_SKIP() << "no unrtf here";
    const QString deep = file(QStringLiteral("deep.rtf"),
        "{\\rtf1 " + QByteArray(200000, '{') + "Ana: Hello." + QByteArray(200000, '}') + "}");
    QByteArray lines;
    for (int i = 0; i < 10000; ++i)
        lines += "Ana: line " + QByteArray::number(i) + "\n";
    const QString longCall = file(QStringLiteral("long.txt"), lines);
    QSignalSpy ended(import.get(), &MeetingImport::meetingsImported);
    import->open({ deep, longCall }, std::nullopt, false, false);
    ASSERT_TRUE(test::spinUntil([&] { return !ended.isEmpty(); }, 60000));
    QStringList told = shown;
    for (const QString& waiting : import->messages())
        if (!told.contains(waiting))
            told << waiting;
    EXPECT_TRUE(told.contains(QStringLiteral("deep.rtf couldn't be read as text.")))
        << qPrintable(told.join(u'\n'));
    EXPECT_TRUE(
        told.contains(AudioImportController::linesCutNotice(QStringLiteral("long.txt"), 10000)))
        << qPrintable(told.join(u'\n'));
    const std::vector<Meeting> meetings = store.loadAll();
    ASSERT_EQ(meetings.size(), 1u) << "only the long transcript was stored";
    EXPECT_EQ(
        qsizetype(meetings.front().transcript.size()), AudioImportController::maxTranscriptLines);
}

// The decoder reads its source through the descriptor it opened: a source removed meanwhile is
// still read to its end.
TEST_F(ImportScenarioTest, ASourceRemovedWhileItDecodesIsReadToItsEnd)
{
    if (!BwrapMediaSandbox().decoderPath())
        GTEST_SKIP() << "no ffmpeg here";
    const QString talk = file(QStringLiteral("removed.wav"), toneWav());
    QFile open(talk);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    ASSERT_TRUE(QFile::remove(talk));
    const QString folder = dir.filePath(QStringLiteral("decoded"));
    const auto decoded = AudioImport::decode(QStringLiteral("/proc/self/fd/%1").arg(open.handle()),
        folder, false, *MediaSandbox::current(), *MediaReader::current(), CancelToken());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->samples, 3 * 16000);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("mic.raw"))));
}

} // namespace
