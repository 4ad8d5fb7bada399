#include "core/meetings/AudioImport.h"
#include "core/meetings/FFmpeg.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingStream.h"
#include "core/meetings/NotesHeadings.h"

#include "platform/fake/FakeLanguageIdentifier.h"
#include "platform/fake/FakeMediaReader.h"
#include "platform/fake/FakeMediaSandbox.h"
#include "tests/support/LogLines.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <limits>

namespace lumavert {
namespace {

using AudioImport::Failure;
using AudioImport::FileKind;
using Outcome = MediaReader::Outcome;

TEST(AudioImportKindTest, KindByExtensionOnly)
{
    const struct
    {
        const char* name;
        FileKind kind;
    } cases[] = {
        { "Talk.MP3", FileKind::audio },
        { "clip.3gp", FileKind::audio },
        { "clip.3gpp", FileKind::video },
        { "clip.3g2", FileKind::video },
        { "talk.webm", FileKind::audio },
        { "film.MKV", FileKind::video },
        { "noextension", FileKind::unknown },
        { "archive.zip", FileKind::unknown },
        { "call.srt", FileKind::transcript },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioImport::fileKind(QStringLiteral("/in/") + QString::fromUtf8(c.name)), c.kind)
            << c.name;
    EXPECT_EQ(AudioImport::audioExtensions().size(), 39);
    EXPECT_EQ(AudioImport::videoExtensions().size(), 24);
    EXPECT_EQ(AudioImport::transcriptExtensions().size(), 8);
}

TEST(AudioImportWriterTest, LevelsAndSamples)
{
    QByteArray pcm;
    const float samples[] = { 1.5f, -1.5f, 0.5f, -0.00002f, std::nanf("") };
    MeetingStream::appendPcm16(samples, pcm);
    ASSERT_EQ(pcm.size(), 10);
    const qint16 expected[] = { 32767, -32767, 16383, 0, 32767 };
    EXPECT_EQ(std::memcmp(pcm.constData(), expected, sizeof expected), 0);

    QTemporaryDir folder;
    QFile handle(folder.filePath(QStringLiteral("mic.raw.partial")));
    ASSERT_TRUE(handle.open(QIODevice::WriteOnly));
    handle.write("old bytes that a new writer empties");
    auto writer = AudioImport::Writer::make(handle);
    ASSERT_TRUE(writer);
    const std::vector<float> ones(1000, 0.5f);
    ASSERT_TRUE(writer->append(ones));
    ASSERT_TRUE(writer->finish());
    // Two full windows of 480 and one of the last 40.
    EXPECT_EQ(writer->takeLevels(), (std::vector<float> { 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ(writer->samples(), 1000);
    handle.close();
    EXPECT_EQ(QFileInfo(handle.fileName()).size(), 2000);
}

TEST(AudioImportPreflightTest, RefusesWhatIsNoFile)
{
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty.wav"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString fifo = folder.filePath(QStringLiteral("fifo.ogg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(AudioImport::preflight(empty), tl::unexpected(Failure::empty()));
    EXPECT_EQ(
        AudioImport::preflight(fifo), tl::unexpected(Failure::unreadable(QStringLiteral("ogg"))));
    EXPECT_EQ(AudioImport::preflight(folder.filePath(QStringLiteral("gone.Mp3"))),
        tl::unexpected(Failure::unreadable(QStringLiteral("mp3"))));
    EXPECT_EQ(AudioImport::preflight(folder.path()), tl::unexpected(Failure::unreadable({})));
}

TEST(AudioImportKindTest, MeetingKindByFileAndLength)
{
    using Kind = Meeting::Kind;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        FileKind file;
        double seconds;
        Kind kind;
    } cases[] = {
        { FileKind::audio, 600, Kind::voiceMessage },
        { FileKind::audio, 600.5, Kind::recording },
        { FileKind::audio, 0, Kind::voiceMessage },
        { FileKind::audio, nan, Kind::recording },
        { FileKind::unknown, 30, Kind::voiceMessage },
        { FileKind::unknown, 3600, Kind::recording },
        { FileKind::video, 30, Kind::recording },
        { FileKind::video, nan, Kind::recording },
        { FileKind::transcript, 30, Kind::transcript },
        { FileKind::transcript, 3600, Kind::transcript },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioImport::meetingKind(c.file, c.seconds), c.kind)
            << int(c.file) << " " << c.seconds;
}

TEST(AudioImportCutsTest, ImportPolicyReadsItsThreeLimits)
{
    constexpr qint64 rate = 16000;
    const std::vector<float> steady(size_t(1000 * rate / 480 + 1), 0.1f);
    const ChunkPolicy policy = ChunkPolicy::imported();
    EXPECT_EQ(AudioImport::cuts(steady, 1000 * rate, policy),
        (std::vector<qint64> { 6'720'000, 13'440'000, 16'000'000 }));
    // A short tail stays with the piece before it.
    EXPECT_EQ(AudioImport::cuts(steady, 450 * rate, policy), std::vector<qint64> { 7'200'000 });
    EXPECT_EQ(AudioImport::cuts(steady, 420 * rate, policy), std::vector<qint64> { 6'720'000 });
    EXPECT_EQ(AudioImport::cuts({}, 0, policy), std::vector<qint64> {});
    // A pause after the minimum cuts there: the quiet level and on-demand minimum are not read.
    std::vector<float> paused = steady;
    for (size_t i = size_t(200 * rate / 480); i < size_t(201 * rate / 480); ++i)
        paused[i] = 0.0f;
    ChunkPolicy loud = policy;
    loud.quietLevel = 1.0f;
    loud.onDemandMinimum = 500;
    const auto cut = AudioImport::cuts(paused, 1000 * rate, loud);
    EXPECT_EQ(cut, AudioImport::cuts(paused, 1000 * rate, 150, 420, 0.7));
    ASSERT_FALSE(cut.empty());
    EXPECT_NEAR(double(cut.front()) / rate, 200.4, 0.1);
}

TEST(AudioImportRoomTest, MeasuresTheNearestExistingFolder)
{
    EXPECT_EQ(AudioImport::roomNeeded(0), 50'000'000);
    EXPECT_EQ(AudioImport::roomNeeded(3600), 218'480'000);
    EXPECT_EQ(AudioImport::roomNeeded(-5), 50'000'000);
    EXPECT_EQ(AudioImport::roomNeeded(std::numeric_limits<double>::quiet_NaN()), 50'000'000);
    EXPECT_EQ(AudioImport::roomNeeded(1e300), std::numeric_limits<qint64>::max());

    QTemporaryDir folder;
    const QString deep = folder.filePath(QStringLiteral("a/b/c"));
    EXPECT_EQ(AudioImport::hasRoom(deep, 3600), AudioImport::hasRoom(folder.path(), 3600));
    EXPECT_TRUE(AudioImport::hasRoom(deep, 0) || !AudioImport::hasRoom(deep, 3600));
    EXPECT_FALSE(AudioImport::hasRoom(deep, 1e15));
    // Measured against the folder's own disk: room for a recording that needs a quarter of its
    // free space, none for one that needs more than all of it.
    const qint64 available = QStorageInfo(folder.path()).bytesAvailable();
    const auto secondsNeeding = [](qint64 bytes) {
        return double(bytes - AudioImport::roomNeeded(0))
            / double(AudioImport::roomNeeded(3600) - AudioImport::roomNeeded(0)) * 3600;
    };
    if (available / 4 > AudioImport::roomNeeded(0)) {
        EXPECT_TRUE(AudioImport::hasRoom(deep, secondsNeeding(available / 4))) << available;
    }
    EXPECT_FALSE(AudioImport::hasRoom(deep, secondsNeeding(available + available / 4 + 1)))
        << available;
    EXPECT_EQ(AudioImport::singleCut(0), std::vector<qint64> {});
    EXPECT_EQ(AudioImport::singleCut(5), std::vector<qint64> { 5 });
}

TEST(AudioImportLanguageTest, NamesTheLanguageOfAText)
{
    FakeLanguageIdentifier identifier;
    identifier.setFallback({ { QStringLiteral("en"), 0.9 } });
    identifier.setHypotheses(QStringLiteral("Bonjour à tous"), { { QStringLiteral("fr"), 0.5 } });
    identifier.setHypotheses(
        QStringLiteral("大家好，我们开始吧"), { { QStringLiteral("zh-Hans"), 0.8 } });
    identifier.setHypotheses(QStringLiteral("hmm yes"), { { QStringLiteral("de"), 0.49 } });
    const struct
    {
        QString text;
        std::optional<QString> language;
    } cases[] = {
        { QStringLiteral("  hi \n"), std::nullopt },
        { QStringLiteral(" Bonjour à tous\n"), QStringLiteral("fr") },
        { QStringLiteral("大家好，我们开始吧"), QStringLiteral("zh") },
        { QStringLiteral("hmm yes"), std::nullopt },
        { QStringLiteral("سلام دوستان، خوش آمدید"), QStringLiteral("fa") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioImport::detectLanguage(c.text, identifier), c.language)
            << c.text.toStdString();
}

TEST(AudioImportLanguageTest, NotesHeadingsFollowTheDetectedLanguage)
{
    auto identifier = std::make_shared<FakeLanguageIdentifier>();
    identifier->setHypotheses(QStringLiteral("Wir liefern am Montag Alle sind einverstanden"),
        { { QStringLiteral("de-DE"), 0.9 } });
    Meeting meeting;
    meeting.summary = QStringLiteral("Wir liefern am Montag");
    meeting.keyPoints = QStringList { QStringLiteral("Alle sind einverstanden") };
    NotesHeadings::setLanguageDetector(AudioImport::languageDetector(identifier));
    EXPECT_EQ(NotesHeadings::forMeeting(meeting).summary, u"Zusammenfassung");
    // The notes' own language wins; an unsure guess is English.
    meeting.notesLanguage = QStringLiteral("fr");
    EXPECT_EQ(NotesHeadings::forMeeting(meeting).summary, u"Résumé");
    meeting.notesLanguage.reset();
    meeting.summary = QStringLiteral("ok");
    meeting.keyPoints.reset();
    EXPECT_EQ(NotesHeadings::forMeeting(meeting).summary, u"Summary");
    NotesHeadings::setLanguageDetector({});
    meeting.summary = QStringLiteral("Wir liefern am Montag");
    meeting.keyPoints = QStringList { QStringLiteral("Alle sind einverstanden") };
    EXPECT_EQ(NotesHeadings::forMeeting(meeting).summary, u"Summary");
}

TEST(AudioImportWriterTest, BatchPastTheLimitIsRefusedBeforeItIsRead)
{
    QTemporaryDir folder;
    QFile handle(folder.filePath(QStringLiteral("mic.raw.partial")));
    ASSERT_TRUE(handle.open(QIODevice::WriteOnly));
    auto writer = AudioImport::Writer::make(handle);
    ASSERT_TRUE(writer);
    const std::vector<float> second(16000, 0.25f);
    ASSERT_TRUE(writer->append(second));
    // Five hours' worth would not fit in memory here: an untouched mapping stands in for it,
    // which the writer must refuse without reading.
    const qint64 count = AudioImport::Writer::limit - 16000 + 1;
    const size_t bytes = size_t(count) * sizeof(float);
    void* mapped
        = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto refused
        = writer->append(std::span<const float>(static_cast<const float*>(mapped), size_t(count)));
    ::munmap(mapped, bytes);
    ASSERT_FALSE(refused);
    const auto* failure = std::get_if<Failure>(&refused.error());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(*failure, Failure::tooLong(double(AudioImport::Writer::limit + 1) / 16000.0));
    EXPECT_EQ(failure->message(),
        u"This recording is 4 h 1 min long. Lumavert can transcribe up to 4 hours.");
    EXPECT_EQ(writer->samples(), 16000);
    ASSERT_TRUE(writer->finish());
    EXPECT_EQ(handle.size(), 32000);
}

// The decode's passes over the fake readers and the fake sandboxed decoder.
class AudioImportDecodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_source = m_folder.filePath(QStringLiteral("call.M4A"));
        QFile source(m_source);
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write("media");
        m_meeting = m_folder.filePath(QStringLiteral("meetings/ABC"));
        ASSERT_TRUE(QDir().mkpath(m_meeting));
        QFile old(raw());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier import");
    }

    QString raw() const { return QDir(m_meeting).filePath(QStringLiteral("mic.raw")); }
    QByteArray rawBytes() const
    {
        QFile file(raw());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList leftovers() const
    {
        return QDir(m_meeting).entryList(QDir::Files).filter(QStringLiteral("partial"));
    }
    static QByteArray floats(const std::vector<float>& values)
    {
        return QByteArray(
            reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * 4));
    }
    void enqueueProbe(const char* streams)
    {
        m_sandbox.enqueue(
            { .error = QByteArray("Input #0, x, from 'file:/dev/stdin':\n") + streams });
    }
    // The decoder's own runs, without the playable copy's encoders.
    std::vector<FakeMediaSandbox::Started> decoderRuns() const
    {
        std::vector<FakeMediaSandbox::Started> runs;
        for (const auto& run : m_sandbox.started())
            if (!run.encoder)
                runs.push_back(run);
        return runs;
    }
    tl::expected<AudioImport::Decoded, AudioImport::Error> decode()
    {
        return AudioImport::decode(m_source, m_meeting, false, m_sandbox, m_reader, m_cancel);
    }

    QTemporaryDir m_folder;
    QString m_source;
    QString m_meeting;
    FakeMediaSandbox m_sandbox;
    FakeMediaReader m_reader;
    CancelToken m_cancel;
};

TEST_F(AudioImportDecodeTest, ThePlatformReadersComeFirst)
{
    m_reader.asset = { { { 0.5f, 0.5f } }, Outcome::done };
    auto decoded = decode();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (AudioImport::Decoded { 2, { 0.5f }, false, false }));
    EXPECT_EQ(rawBytes().size(), 4);
    EXPECT_EQ(QFile::permissions(raw()) & 0x0077, 0);
    EXPECT_EQ(m_reader.audioFileReads, 0);

    // A failed asset read starts over in the file reader with an empty track.
    m_reader.asset = { { { 0.1f, 0.1f, 0.1f } }, Outcome::unreadable };
    m_reader.audioFile = { { { 0.25f } }, Outcome::done };
    decoded = decode();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->samples, 1);
    EXPECT_EQ(rawBytes().size(), 2);
    EXPECT_TRUE(decoderRuns().empty());
    // The file reader always makes a playable copy: the encoder got the same samples.
    EXPECT_TRUE(decoded->playable);
    EXPECT_EQ(m_sandbox.encoded(), floats({ 0.25f }));
    EXPECT_EQ(m_sandbox.encodersFinished(), 1);
    const auto started = m_sandbox.started();
    ASSERT_FALSE(started.empty());
    EXPECT_TRUE(started.back().encoder && started.back().inputOpen);
    EXPECT_EQ(started.back().command.arguments.mid(1), FFmpeg::encodeArguments());
    EXPECT_TRUE(QFile::exists(AudioImport::playableURL(m_meeting)));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(AudioImportDecodeTest, RefusalsLeaveTheEarlierTrack)
{
    const struct
    {
        const char* name;
        FakeMediaReader::Script asset;
        FakeMediaReader::Script audioFile;
        bool decoder;
        AudioImport::Error error;
    } cases[] = {
        { "protected is never retried", { {}, Outcome::protectedContent },
            { { { 0.5f } }, Outcome::done }, true, Failure::protectedContent() },
        { "nothing read and no decoder", { {}, Outcome::unreadable }, { {}, Outcome::unreadable },
            false, Failure::unreadable(QStringLiteral("m4a")) },
        { "no samples at all and no decoder", { {}, Outcome::done }, {}, false,
            Failure::noAudio() },
        { "cancelled in the asset reader", { { { 0.5f } }, Outcome::cancelled }, {}, true,
            AudioImport::Cancelled {} },
        { "the converter's buffers", { {}, Outcome::unreadable }, { {}, Outcome::empty }, true,
            Failure::empty() },
    };
    for (const auto& c : cases) {
        m_reader.asset = c.asset;
        m_reader.audioFile = c.audioFile;
        m_sandbox.decoder = c.decoder ? std::optional(QStringLiteral("/opt/ffmpeg")) : std::nullopt;
        EXPECT_EQ(decode(), tl::unexpected(c.error)) << c.name;
        EXPECT_EQ(rawBytes(), QByteArray("earlier import")) << c.name;
        EXPECT_TRUE(leftovers().isEmpty()) << c.name;
    }
}

TEST_F(AudioImportDecodeTest, TheSandboxedDecoderComesLast)
{
    test::LogLines log;
    // Nothing from either reader: the decoder mixes three streams, fails, and decodes the first.
    enqueueProbe("  Stream #0:0: Audio: a\n  Stream #0:1: Audio: b\n  Stream #0:2: Audio: c\n");
    m_sandbox.enqueue({ .output = { floats({ 0.9f }) }, .exitStatus = 1 });
    m_sandbox.enqueue({ .output = { floats({ 0.5f, 0.5f, 0.5f }) } });
    const auto decoded = decode();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (AudioImport::Decoded { 3, { 0.5f }, true, true }));
    const auto started = decoderRuns();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_TRUE(started[1].command.arguments.contains(QStringLiteral("-filter_complex")));
    EXPECT_TRUE(started[2].command.arguments.contains(QStringLiteral("0:a:0")));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("ffmpeg: mixing 3 tracks failed (.m4a); trying the first")));
    EXPECT_EQ(rawBytes().size(), 6);
    // Only the last writer's copy took samples: the failed mix's were discarded with it.
    EXPECT_EQ(m_sandbox.encoded(), floats({ 0.5f, 0.5f, 0.5f }));
    EXPECT_TRUE(decoded->playable);
}

TEST_F(AudioImportDecodeTest, AFullDiskKeepsTheEarlierTrack)
{
    // Half a second stays in the file's write buffer until the last flush; twenty seconds are
    // written as they come.
    for (const size_t count : { size_t(8000), size_t(320000) }) {
        m_reader.asset = { { std::vector<float>(count, 0.5f) }, Outcome::done };
        m_reader.audioFile = m_reader.asset;
        m_sandbox.decoder.reset();
        rlimit previous {};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = previous;
        full.rlim_cur = 10000; // a write that grows a file past this fails as on a full disk
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        const auto decoded = decode();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousSignal);
        EXPECT_EQ(decoded, tl::unexpected(AudioImport::Error(Failure::diskFull()))) << count;
        EXPECT_EQ(rawBytes(), QByteArray("earlier import")) << count;
        EXPECT_TRUE(leftovers().isEmpty()) << count;
    }
}

TEST_F(AudioImportDecodeTest, ACancelledDecodeKeepsTheEarlierTrack)
{
    // No sound from the asset reader, so the sandboxed decoder runs and meets the cancellation.
    m_reader.asset.outcome = Outcome::done;
    enqueueProbe("  Stream #0:0: Audio: a\n");
    m_sandbox.enqueue({ .output = { floats({ 0.5f }), floats({ 0.5f }) } });
    m_cancel.cancel();
    EXPECT_EQ(decode(), tl::unexpected(AudioImport::Error(AudioImport::Cancelled {})));
    EXPECT_EQ(decoderRuns().size(), 2u);
    EXPECT_GE(m_sandbox.terminations(), 1);
    EXPECT_EQ(rawBytes(), QByteArray("earlier import"));
    EXPECT_TRUE(leftovers().isEmpty());
}

} // namespace
} // namespace lumavert
