#include "platform/linux/BwrapMediaSandbox.h"

#include "core/meetings/AudioImport.h"
#include "core/meetings/FFmpeg.h"
#include "platform/MediaReader.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>

namespace lumavert {
namespace {

using AudioImport::Failure;
using Entry = BwrapMediaSandbox::Entry;

TEST(BwrapArgumentsTest, OnlyTheSystemPartsAreVisible)
{
    const QStringList head { "--unshare-all", "--die-with-parent", "--new-session", "--clearenv",
        "--cap-drop", "ALL", "--ro-bind", "/usr", "/usr" };
    const QStringList system { "--ro-bind", "/etc/ld.so.cache", "/etc/ld.so.cache", "--ro-bind-try",
        "/etc/alternatives", "/etc/alternatives", "--proc", "/proc", "--dev", "/dev" };
    const QStringList decoder { "-hide_banner", "-i", "file:/dev/stdin" };
    const struct
    {
        const char* name;
        QString program;
        std::vector<Entry> top;
        QStringList links;
        QStringList extra;
    } cases[] = {
        { "merged /usr", "/usr/bin/ffmpeg",
            { { "/lib", Entry::Type::link, "/usr/lib" },
                { "/lib64", Entry::Type::link, "/usr/lib64" },
                { "/bin", Entry::Type::link, "/usr/bin" } },
            { "--symlink", "/usr/lib", "/lib", "--symlink", "/usr/lib64", "/lib64", "--symlink",
                "/usr/bin", "/bin" },
            {} },
        { "folders, no /lib64", "/usr/bin/ffmpeg",
            { { "/lib", Entry::Type::folder, {} }, { "/lib64", Entry::Type::missing, {} },
                { "/bin", Entry::Type::folder, {} } },
            { "--ro-bind", "/lib", "/lib", "--ro-bind", "/bin", "/bin" }, {} },
        { "a decoder beside the application is bound alone", "/opt/lumavert/ffmpeg", {}, {},
            { "--ro-bind", "/opt/lumavert/ffmpeg", "/opt/lumavert/ffmpeg" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BwrapMediaSandbox::sandboxArguments(c.program, decoder, c.top),
            (head + c.links + system + c.extra + QStringList { "--chdir", "/", "--", c.program }
                + decoder))
            << c.name;
}

TEST(MediaProcessTest, AChildThatLeftItsStandardErrorOpenBehindItIsStillWaitedFor)
{
    // As a sandboxed decoder can when bwrap is killed before it ties the two lives together.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    BwrapMediaSandbox sandbox(folder.path());
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    auto process = sandbox.start({ QStringLiteral("/usr/bin/sh"),
                                     { "-c", "sleep 600 >/dev/null & echo left $! >&2; exit 3" } },
        input, MediaOutput::pipe);
    ::close(input);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->wait(), 3);
    const QByteArray tail = process->errorTail().trimmed();
    ASSERT_TRUE(tail.startsWith("left ")) << tail.toStdString();
    const pid_t left = pid_t(tail.mid(5).toInt());
    ASSERT_GT(left, 0);
    ::kill(left, SIGKILL);
}

// A cancel kills bwrap; a sandbox it had started but not yet tied to its own life went on
// holding the output, and the decode's read waited for ever.
TEST(MediaProcessTest, ATerminatedChildTakesWhatItStartedWithIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    BwrapMediaSandbox sandbox(folder.path());
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    auto process
        = sandbox.start({ QStringLiteral("/usr/bin/sh"), { "-c", "sleep 600 & echo $!; wait" } },
            input, MediaOutput::pipe);
    ::close(input);
    ASSERT_TRUE(process);
    QByteArray line;
    char chunk[64];
    for (qint64 got; !line.contains('\n') && (got = process->read(chunk)) > 0;)
        line.append(chunk, got);
    const pid_t left = pid_t(line.trimmed().toInt());
    ASSERT_GT(left, 0) << line.toStdString();

    process->terminate();
    // Dead once it is a zombie: whoever it was left to reaps it in their own time.
    const bool gone = test::spinUntil(
        [&] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(left));
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray fields = stat.readAll();
            return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
        },
        10000);
    if (!gone)
        ::kill(left, SIGKILL);
    EXPECT_TRUE(gone) << "the child's own child outlived it";
    EXPECT_EQ(process->read(chunk), 0);
    EXPECT_EQ(process->wait(), -1);
}

// Killed at every moment of its start, a sandbox leaves nothing behind: before, one killed
// between bwrap's start of the sandbox and its word to go on waited for ever.
TEST(MediaProcessTest, ASandboxTerminatedWhileItStartsLeavesNothingBehind)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    BwrapMediaSandbox sandbox(folder.path());
    const MediaCommand command = sandbox.launchCommand(
        QStringLiteral("/usr/bin/sleep"), { QStringLiteral("600.%1").arg(::getpid()) });
    if (command.program != QLatin1String(BwrapMediaSandbox::bwrapPath))
        GTEST_SKIP() << "bwrap is not installed";
    const QByteArray marker = QByteArray("600.") + QByteArray::number(::getpid());
    const auto leftBehind = [&] {
        int count = 0;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(marker)
                || !stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray fields = stat.readAll();
            if (fields.mid(fields.lastIndexOf(')') + 2, 1) != "Z")
                ++count;
        }
        return count;
    };
    for (int round = 0; round < 60; ++round) {
        const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        auto process = sandbox.start(command, input, MediaOutput::pipe);
        ::close(input);
        ASSERT_TRUE(process);
        // From at once to well after the sandbox is up.
        ::usleep(useconds_t(round % 20) * 500);
        process->terminate();
        char chunk[16];
        EXPECT_EQ(process->read(chunk), 0) << round;
        process->wait();
    }
    EXPECT_TRUE(test::spinUntil([&] { return leftBehind() == 0; }, 10000))
        << leftBehind() << " sandboxes left running";
}

TEST(BwrapArgumentsTest, DecoderBesideTheExecutableComesFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    BwrapMediaSandbox sandbox(folder.path());
    if (!QFileInfo(QStringLiteral("/usr/bin/ffmpeg")).isExecutable())
        GTEST_SKIP() << "no system ffmpeg";
    EXPECT_EQ(sandbox.decoderPath(), QStringLiteral("/usr/bin/ffmpeg"));
    // Not executable: not a decoder.
    const QString beside = folder.filePath(QStringLiteral("ffmpeg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/true"), beside));
    QFile::setPermissions(beside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(sandbox.decoderPath(), QStringLiteral("/usr/bin/ffmpeg"));
    QFile::setPermissions(beside, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(sandbox.decoderPath(), beside);
}

// Real decodes under bwrap of media made here from synthetic speech.
class BwrapDecodeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        s_home = new QTemporaryDir(QDir::home().filePath(QStringLiteral(".lumavert-media-XXXXXX")));
        s_ready = s_folder->isValid() && s_home->isValid() && makeMedia();
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        delete s_home;
    }

    void SetUp() override
    {
        if (!QFileInfo(QString::fromLatin1(BwrapMediaSandbox::bwrapPath)).isExecutable()
            || !m_sandbox.decoderPath())
            GTEST_SKIP() << "bwrap or ffmpeg missing";
        ASSERT_TRUE(s_ready) << "could not make the test media";
    }

    static QString file(const char* name) { return s_folder->filePath(QString::fromUtf8(name)); }

    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    static bool ffmpeg(const QStringList& arguments)
    {
        return run(QStringLiteral("/usr/bin/ffmpeg"),
            QStringList { "-nostdin", "-loglevel", "error", "-y" } + arguments);
    }

    static bool makeMedia()
    {
        const QString speech = file("speech.wav");
        if (!run(QStringLiteral("/usr/bin/espeak-ng"),
                { "-w", speech,
                    "The meeting starts at nine. We talk about the budget, the plan for the "
                    "spring, and who writes the notes." }))
            return false;
        // Without -movflags faststart the index lands after the data; five times the speech,
        // so that the index lies beyond what the decoder could read back without seeking.
        const bool made
            = ffmpeg({ "-stream_loop", "4", "-i", speech, "-c:a", "aac", file("talk.m4a") })
            && ffmpeg({ "-i", speech, "-f", "lavfi", "-t", "3", "-i", "anullsrc=r=22050:cl=mono",
                "-map", "1:a", "-map", "0:a", "-c:a", "flac", "-metadata:s:a:0", "language=eng",
                "-metadata:s:a:1", "language=deu", "-disposition:a:0", "0", "-disposition:a:1",
                "default", file("pair.mkv") })
            && ffmpeg({ "-f", "lavfi", "-i", "color=c=black:s=64x64:d=1", "-c:v", "mpeg4",
                file("silent.mp4") })
            && ffmpeg({ "-i", speech, "-c:a", "aac", "-f", "adts",
                s_home->filePath(QStringLiteral("secret.aac")) })
            && run(QStringLiteral("/usr/bin/zip"), { "-q", "-j", file("archive.zip"), speech });
        if (!made || !QFile::rename(file("archive.zip"), file("archive.mp3")))
            return false;
        QFile talk(file("talk.m4a"));
        if (!talk.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = talk.readAll();
        if (bytes.indexOf("moov") < bytes.indexOf("mdat"))
            return false;
        QFile truncated(file("truncated.m4a"));
        QFile empty(file("empty.wav"));
        QFile playlist(file("list.m3u8"));
        if (!truncated.open(QIODevice::WriteOnly) || !empty.open(QIODevice::WriteOnly)
            || !playlist.open(QIODevice::WriteOnly))
            return false;
        truncated.write(bytes.left(bytes.size() * 2 / 5));
        playlist.write("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:8.0,\nfile://"
            + QFile::encodeName(s_home->filePath(QStringLiteral("secret.aac")))
            + "\n#EXT-X-ENDLIST\n");
        return QFile::copy(file("talk.m4a"), file("it's \"a\"\nname.M4A"))
            && ::mkfifo(QFile::encodeName(file("fifo.m4a")).constData(), 0600) == 0;
    }

    struct Decoded
    {
        tl::expected<void, AudioImport::Error> result;
        std::vector<float> samples;
        double rms() const
        {
            double sum = 0;
            for (const float s : samples)
                sum += double(s) * s;
            return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
        }
    };

    Decoded decode(const QString& path, const std::vector<int>& positions)
    {
        Decoded decoded;
        decoded.result = FFmpeg::decode(m_sandbox, path, positions,
            [&](std::span<const float> batch) -> tl::expected<void, AudioImport::Error> {
                decoded.samples.insert(decoded.samples.end(), batch.begin(), batch.end());
                return {};
            },
            {});
        return decoded;
    }

    static double speechSeconds()
    {
        return double(QFileInfo(file("speech.wav")).size() - 44) / 2 / 22050;
    }
    static double talkSeconds() { return 5 * speechSeconds(); }

    BwrapMediaSandbox m_sandbox;
    static inline QTemporaryDir* s_folder = nullptr;
    static inline QTemporaryDir* s_home = nullptr;
    static inline bool s_ready = false;
};

TEST_F(BwrapDecodeTest, SeekableInputDecodesAnIndexAtTheEnd)
{
    for (const char* name : { "talk.m4a", "it's \"a\"\nname.M4A" }) {
        const auto info = FFmpeg::probe(m_sandbox, file(name));
        ASSERT_TRUE(info) << name << " " << info.error().message().toStdString();
        ASSERT_EQ(info->audio.size(), 1u);
        ASSERT_TRUE(info->duration);
        EXPECT_NEAR(*info->duration, talkSeconds(), 0.1);
        const Decoded decoded = decode(file(name), FFmpeg::tracksToMix(info->audio));
        ASSERT_TRUE(decoded.result) << name;
        EXPECT_NEAR(double(decoded.samples.size()) / 16000, talkSeconds(), 0.1) << name;
        EXPECT_GT(decoded.rms(), 0.01) << name;
    }
}

TEST_F(BwrapDecodeTest, TheDefaultOfTwoLanguagesIsDecoded)
{
    const auto info = FFmpeg::probe(m_sandbox, file("pair.mkv"));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->audio,
        (std::vector<FFmpeg::AudioStream> {
            { QStringLiteral("eng"), false }, { QStringLiteral("deu"), true } }));
    ASSERT_EQ(FFmpeg::tracksToMix(info->audio), std::vector<int> { 1 });
    // The silent English stream would give no sound.
    EXPECT_GT(decode(file("pair.mkv"), { 1 }).rms(), 0.01);
    EXPECT_LT(decode(file("pair.mkv"), { 0 }).rms(), 0.001);
}

TEST_F(BwrapDecodeTest, FilesThatAreNoUsableMediaAreRefused)
{
    const struct
    {
        const char* name;
        Failure failure;
    } cases[] = {
        { "silent.mp4", Failure::noAudio() },
        { "truncated.m4a", Failure::unreadable(QStringLiteral("m4a")) },
        { "archive.mp3", Failure::unreadable(QStringLiteral("mp3")) },
        { "empty.wav", Failure::unreadable(QStringLiteral("wav")) },
        // Refused without waiting for a writer.
        { "fifo.m4a", Failure::unreadable(QStringLiteral("m4a")) },
    };
    for (const auto& c : cases) {
        const auto info = FFmpeg::probe(m_sandbox, file(c.name));
        EXPECT_EQ(info, tl::unexpected(c.failure)) << c.name;
    }
    const Decoded truncated = decode(file("truncated.m4a"), { 0 });
    EXPECT_EQ(truncated.result,
        tl::unexpected(AudioImport::Error(Failure::unreadable(QStringLiteral("m4a")))));
}

TEST_F(BwrapDecodeTest, APlaylistCannotReachTheHomeFolder)
{
    // Outside the sandbox, the same arguments on the same input read the home-folder file.
    QProcess plain;
    plain.setStandardInputFile(file("list.m3u8"));
    plain.start(QStringLiteral("/usr/bin/ffmpeg"), FFmpeg::decodeArguments({ 0 }));
    ASSERT_TRUE(plain.waitForFinished(60000));
    ASSERT_GT(plain.readAllStandardOutput().size(), 16000);

    const auto info = FFmpeg::probe(m_sandbox, file("list.m3u8"));
    const Decoded decoded = decode(file("list.m3u8"), { 0 });
    EXPECT_TRUE(decoded.samples.empty());
    EXPECT_FALSE(info && decoded.result);
}

TEST_F(BwrapDecodeTest, ImportWritesTheTrackAndACancelKeepsTheOld)
{
    // No media parser in our process: the file reaches the sandboxed decoder.
    NoMediaReader reader;
    const QString meeting = s_folder->filePath(QStringLiteral("meetings/ONE"));
    const auto decoded
        = AudioImport::decode(file("talk.m4a"), meeting, false, m_sandbox, reader, {});
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->usedFFmpeg);
    EXPECT_NEAR(decoded->seconds(), talkSeconds(), 0.1);
    EXPECT_EQ(qint64(decoded->levels.size()), (decoded->samples + 479) / 480);
    const QString raw = QDir(meeting).filePath(QStringLiteral("mic.raw"));
    EXPECT_EQ(QFileInfo(raw).size(), decoded->samples * 2);
    // The sandboxed decoder always leaves a playable copy, an M4A of the same length.
    ASSERT_TRUE(decoded->playable);
    const auto copy = FFmpeg::probe(m_sandbox, AudioImport::playableURL(meeting));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->audio.size(), 1u);
    ASSERT_TRUE(copy->duration);
    EXPECT_NEAR(*copy->duration, talkSeconds(), 0.2);
    const QStringList kept { QStringLiteral("audio.m4a"), QStringLiteral("mic.raw") };

    CancelToken cancel;
    cancel.cancel();
    EXPECT_EQ(AudioImport::decode(file("pair.mkv"), meeting, false, m_sandbox, reader, cancel),
        tl::unexpected(AudioImport::Error(AudioImport::Cancelled {})));
    EXPECT_EQ(QFileInfo(raw).size(), decoded->samples * 2);
    EXPECT_EQ(QDir(meeting).entryList(QDir::Files), kept);

    for (const char* refused : { "silent.mp4", "archive.mp3" })
        EXPECT_FALSE(AudioImport::decode(file(refused), meeting, false, m_sandbox, reader, {}));
    EXPECT_EQ(QDir(meeting).entryList(QDir::Files), kept);
}

TEST_F(BwrapDecodeTest, TheChildGetsNothingButItsThreeStreams)
{
    // A shell in the same sandbox reports its descriptors, environment and root folder.
    const MediaCommand command = m_sandbox.launchCommand(
        QStringLiteral("/usr/bin/sh"), { "-c", "ls /proc/$$/fd; echo -; env; echo -; ls -A /" });
    ASSERT_EQ(command.program, QStringLiteral("/usr/bin/bwrap"));
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // A descriptor of ours without close-on-exec stays ours.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    qputenv("LUMAVERT_TEST_SECRET", "1");
    auto process = m_sandbox.start(command, input, MediaOutput::pipe);
    ::close(input);
    ::close(leaked);
    ASSERT_TRUE(process);
    QByteArray output;
    char chunk[4096];
    for (qint64 got; (got = process->read(chunk)) > 0;)
        output.append(chunk, got);
    EXPECT_EQ(process->wait(), 0) << process->errorTail().toStdString();
    const QList<QByteArray> parts = output.split('-');
    ASSERT_EQ(parts.size(), 3) << output.toStdString();
    EXPECT_EQ(parts[0].simplified(), QByteArray("0 1 2"));
    EXPECT_FALSE(parts[1].contains("LUMAVERT_TEST_SECRET"));
    EXPECT_EQ(parts[2].simplified(), QByteArray("bin dev etc lib lib64 proc usr"));
}

TEST_F(BwrapDecodeTest, ABwrapThatFailsIsLoggedOnce)
{
    test::LogLines log;
    for (int i = 0; i < 2; ++i) {
        const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        auto process = m_sandbox.start(
            { QStringLiteral("/usr/bin/bwrap"), { "--no-such-option" } }, input, MediaOutput::pipe);
        ::close(input);
        ASSERT_TRUE(process);
        char chunk[64];
        EXPECT_EQ(process->read(chunk), 0);
        EXPECT_NE(process->wait(), 0);
    }
    int reports = 0;
    for (const QString& line : log.lines())
        reports += line.startsWith(QLatin1String("ffmpeg: bwrap could not set up its sandbox"));
    EXPECT_EQ(reports, 1) << log.lines().join('\n').toStdString();
}

} // namespace
} // namespace lumavert
