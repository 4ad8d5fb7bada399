#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingStore.h"
#include "core/meetings/TranslatedTranscript.h"
#include "tests/app/whole/WholeApp.h"
#include "tests/support/DesktopField.h"
#include "tests/support/FakeMeetingModel.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace lumavert::test {
namespace {

constexpr int kRate = 16000;
const QString kMicSentence
    = QStringLiteral("Every word of this sentence arrives in the right place.");
// The call speaks French, and is translated live into English.
const QString kCallSentence = QStringLiteral("Nous lançons le produit vendredi matin.");
const QString kTranslated = QStringLiteral("We launch the product on Friday morning.");

bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// 16-bit 16 kHz mono samples of a sentence spoken by espeak-ng.
QByteArray spoken(const QString& sentence, const QString& folder)
{
    const QString wav = folder + QStringLiteral("/sentence.wav");
    QByteArray samples;
    if (!run(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), wav, sentence })
        || !run(QStringLiteral("ffmpeg"),
            { "-v", "error", "-i", wav, "-f", "s16le", "-ac", "1", "-ar", "16000", "-" }, &samples))
        return {};
    return samples;
}

// Root mean square of a 16-bit track between two times, in seconds.
double loudness(const QByteArray& track, double from, double to)
{
    const qint64 first = std::max<qint64>(0, qint64(from * kRate));
    const qint64 end = std::min<qint64>(track.size() / 2, qint64(to * kRate));
    if (end <= first)
        return 0;
    const auto* samples = reinterpret_cast<const qint16*>(track.constData());
    double sum = 0;
    for (qint64 i = first; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(end - first));
}

// Which of the sentences a grammar of just them hears in 16-kHz samples from `from` to `to`
// seconds; empty when none. The general English model misreads most sentences; a grammar of a
// few decodes espeak-ng's speech exactly, and only when it really is that speech.
QString heardAs(const QByteArray& track, double from, double to, const QStringList& sentences)
{
    static const QRegularExpression notWord(QStringLiteral("[^a-z ]"));
    QStringList choices;
    for (const QString& sentence : sentences)
        choices << sentence.toLower().remove(notWord);
    const QByteArray grammar
        = "#JSGF V1.0;\ngrammar road;\npublic <s> = " + choices.join(" | ").toUtf8() + ";\n";
    const QString model = QStringLiteral("/usr/share/pocketsphinx/model/");
    const QByteArray hmm = QFile::encodeName(model + "en-us/en-us");
    const QByteArray dict = QFile::encodeName(model + "en-us/cmudict-en-us.dict");
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict",
        dict.constData(), "-logfn", "/dev/null",
        // With the default beams the grammar's path is lost before the sentence ends.
        "-beam", "1e-80", "-wbeam", "1e-60", "-pbeam", "1e-80", nullptr);
    if (!config)
        return {};
    ps_decoder_t* decoder = ps_init(config);
    QString heard;
    if (decoder && ps_set_jsgf_string(decoder, "road", grammar.constData()) == 0
        && ps_set_search(decoder, "road") == 0) {
        const qint64 first = std::max<qint64>(0, qint64(from * kRate));
        const qint64 end = std::min<qint64>(track.size() / 2, qint64(to * kRate));
        ps_start_utt(decoder);
        if (end > first)
            ps_process_raw(decoder, reinterpret_cast<const int16*>(track.constData()) + first,
                size_t(end - first), FALSE, TRUE);
        ps_end_utt(decoder);
        int32 score = 0;
        if (const char* hypothesis = ps_get_hyp(decoder, &score))
            heard = QString::fromUtf8(hypothesis);
    }
    if (decoder)
        ps_free(decoder);
    cmd_ln_free_r(config);
    return heard;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A microphone of the sound server fed from a pipe at the pace of a real one: silence, and the
// samples given to `speak` when asked.
class PipeMicrophone
{
public:
    explicit PipeMicrophone(const QString& folder)
        : m_fifo(folder + QStringLiteral("/mic.fifo"))
    {
        QByteArray module;
        if (!run(QStringLiteral("pactl"),
                { "load-module", "module-pipe-source", "source_name=lumavert_pipe_mic",
                    "file=" + m_fifo, "format=s16le", "rate=16000", "channels=1" },
                &module))
            return;
        m_module = QString::fromLatin1(module.trimmed());
        m_fd = ::open(QFile::encodeName(m_fifo).constData(), O_WRONLY | O_NONBLOCK);
        m_clock.start();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { feed(); });
        m_timer.start();
    }
    ~PipeMicrophone()
    {
        m_timer.stop();
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_module.isEmpty())
            run(QStringLiteral("pactl"), { QStringLiteral("unload-module"), m_module });
    }
    bool isReady() const { return m_fd >= 0; }
    void speak(const QByteArray& samples) { m_queued += samples; }

private:
    void feed()
    {
        const qint64 due = m_clock.elapsed() * kRate * 2 / 1000 - m_written;
        if (due <= 0)
            return;
        QByteArray chunk = m_queued.left(due);
        m_queued.remove(0, chunk.size());
        chunk.append(QByteArray(due - chunk.size(), '\0'));
        const ssize_t written = ::write(m_fd, chunk.constData(), size_t(chunk.size()));
        // A full pipe means the server is behind: the pace is kept, the rest is dropped.
        (void)written;
        m_written += due;
    }

    QString m_fifo;
    QString m_module;
    int m_fd = -1;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QByteArray m_queued;
    qint64 m_written = 0;
};

// The harness process: the application's meeting road on the real backends.
class Harness
{
public:
    Harness(const QString& home, const QUrl& endpoint, const QString& keep)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
            [this] { m_log += QString::fromUtf8(m_process.readAllStandardError()); });
        m_process.start(QStringLiteral(LUMAVERT_MEETING_HARNESS),
            { QStringLiteral("--endpoint"), endpoint.toString(), QStringLiteral("--cut-every"),
                QStringLiteral("15"), QStringLiteral("--cuts"), QStringLiteral("2"),
                QStringLiteral("--keep"), keep });
    }
    ~Harness()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The next line that starts with `prefix`, read within the time given.
    std::optional<QString> waitFor(const QString& prefix, int timeoutMs)
    {
        std::optional<QString> found;
        spinUntil(
            [&] {
                while (m_process.canReadLine()) {
                    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                    m_lines << line;
                    if (line.startsWith(prefix)) {
                        found = line;
                        return true;
                    }
                }
                return m_process.state() == QProcess::NotRunning && !m_process.canReadLine();
            },
            timeoutMs);
        return found;
    }
    void write(const QByteArray& line) { m_process.write(line + '\n'); }
    void killHard()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool exitedCleanly()
    {
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    std::string log() const
    {
        return (m_lines.join(u'\n') + QStringLiteral("\n--- errors:\n") + m_log).toStdString();
    }

private:
    QProcess m_process;
    QStringList m_lines;
    QString m_log;
};

class MeetingRoadDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || !hasDesktopSession())
            GTEST_SKIP() << "needs the desktop session (scripts/desktop-session)";
        for (const char* tool : { "espeak-ng", "ffmpeg", "paplay", "pactl", "pacat", "bwrap" })
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        m_lock = std::make_unique<QLockFile>(
            qEnvironmentVariable("XDG_RUNTIME_DIR") + "/lumavert-pulse-tests.lock");
        ASSERT_TRUE(m_lock->tryLock(100000));
        ASSERT_TRUE(m_home.isValid());
        for (const char* folder : { "data", "config", "cache", "kept" })
            QDir(m_home.path()).mkpath(QString::fromLatin1(folder));

        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_server = std::make_unique<FakeGeminiServer>();
        m_server->setResponder(
            [model = m_model](const auto& request) { return model->answer(request); });
        m_micSpeech = spoken(kMicSentence, m_home.path());
        m_callSpeech = m_home.path() + QStringLiteral("/call.wav");
        ASSERT_FALSE(m_micSpeech.isEmpty());
        ASSERT_TRUE(run(QStringLiteral("espeak-ng"),
            { QStringLiteral("-v"), QStringLiteral("fr"), QStringLiteral("-w"), m_callSpeech,
                kCallSentence }));

        m_microphone = std::make_unique<PipeMicrophone>(m_home.path());
        ASSERT_TRUE(m_microphone->isReady());
        ASSERT_TRUE(run(QStringLiteral("pactl"),
            { QStringLiteral("set-default-source"), QStringLiteral("lumavert_pipe_mic") }));
        // An idle null sink delivers its monitor in long bursts; a playing stream keeps it even.
        m_keepAlive.start(QStringLiteral("pacat"),
            { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });
        ASSERT_TRUE(m_keepAlive.waitForStarted());

        // The browser's desktop file, as an installed Chromium has: its meeting page is a call.
        const QString applications = m_home.path() + QStringLiteral("/data/applications");
        QDir().mkpath(applications);
        QFile desktop(applications + QStringLiteral("/chromium.desktop"));
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Chromium\nExec=chromium\n");
        desktop.close();
        m_windowManager = std::make_unique<WindowManager>();
        ASSERT_TRUE(m_windowManager->isReady());
    }

    void TearDown() override
    {
        m_call.reset();
        m_microphone.reset();
        run(QStringLiteral("pactl"),
            { QStringLiteral("set-default-source"), QStringLiteral("lumavert_mic") });
        if (m_keepAlive.state() != QProcess::NotRunning) {
            m_keepAlive.kill();
            m_keepAlive.waitForFinished();
        }
    }

    void openCall()
    {
        m_call = std::make_unique<DesktopField>(
            QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/call_window.py"),
            QStringList { QStringLiteral("chromium"), QStringLiteral("Meet - abc-defg-hij") });
    }

    MeetingStore store() const { return MeetingStore(m_home.path() + "/data/Lumavert/meetings"); }
    QString kept(const char* name) const { return m_home.path() + "/kept/" + name; }

    // Waits, serving the microphone's pipe, until `seconds` have passed since `since`.
    static void waitUntil(const QElapsedTimer& since, double seconds)
    {
        spinUntil(
            [&] { return double(since.elapsed()) / 1000 >= seconds; }, int(seconds * 1000) + 1000);
    }

    // Every piece request's audio decodes to the length of a stored piece, in any order.
    void expectPiecesSentAsTheirLength(const QUuid& id, int count)
    {
        std::vector<qint64> sent;
        for (const auto& request : m_server->requests()) {
            const QByteArray audio = FakeMeetingModel::inlineAudio(request);
            if (audio.isEmpty())
                continue;
            EXPECT_EQ(FakeMeetingModel::codecOf(audio, m_home.path()), QStringLiteral("aac"));
            sent.push_back(FakeMeetingModel::decodedSamples(audio, m_home.path()));
        }
        const MeetingCuts cuts { store().loadCuts(id) };
        std::vector<qint64> lengths;
        for (qsizetype i = 0; i < qsizetype(cuts.ends.size()); ++i)
            if (const auto range = cuts.range(i))
                lengths.push_back(range->second - range->first);
        std::sort(sent.begin(), sent.end());
        std::sort(lengths.begin(), lengths.end());
        ASSERT_EQ(int(sent.size()), count);
        ASSERT_EQ(sent.size(), lengths.size());
        for (size_t i = 0; i < sent.size(); ++i)
            // An encoder's frames pad the end a little.
            EXPECT_NEAR(double(sent[i]) / kRate, double(lengths[i]) / kRate, 0.15) << i;
    }

    QTemporaryDir m_home { QDir::tempPath() + QStringLiteral("/lumavert-road-XXXXXX") };
    std::unique_ptr<QLockFile> m_lock;
    std::shared_ptr<FakeMeetingModel> m_model = std::make_shared<FakeMeetingModel>();
    std::unique_ptr<FakeGeminiServer> m_server;
    std::unique_ptr<PipeMicrophone> m_microphone;
    std::unique_ptr<WindowManager> m_windowManager;
    std::unique_ptr<DesktopField> m_call;
    QProcess m_keepAlive;
    QByteArray m_micSpeech;
    QString m_callSpeech;
};

// A Meet call in the browser is offered and recorded for about 42 s: the microphone speaks one
// sentence, the call another, the microphone again; cut every 15 s, the pieces go to the model as
// they are cut, the call's end stops the recording, and the notes are written from the pieces.
TEST_F(MeetingRoadDesktopTest, ACallRecordedOnTwoTracksEndsReadyWithItsNotes)
{
    // The live route answers the first loud audio it gets with what it heard and its
    // translation.
    m_server->setLiveSetup(FakeGeminiServer::LiveSetup::confirm);
    int loudChunks = 0;
    QElapsedTimer since;
    std::optional<double> connectedAt;
    m_server->onLiveMessage(
        [&](FakeGeminiServer::LiveConnection& connection, const QJsonObject& message) {
            if (!connectedAt && since.isValid())
                connectedAt = double(since.elapsed()) / 1000;
            const QByteArray pcm = QByteArray::fromBase64(message[QStringLiteral(
                "realtimeInput")][QStringLiteral("audio")][QStringLiteral("data")]
                                                              .toString()
                                                              .toLatin1());
            if (pcm.isEmpty() || loudness(pcm, 0, 1) < 300 || loudChunks++ > 0)
                return;
            connection.send({ { QStringLiteral("serverContent"),
                QJsonObject { { QStringLiteral("inputTranscription"),
                                  QJsonObject { { QStringLiteral("text"), kCallSentence },
                                      { QStringLiteral("languageCode"), QStringLiteral("fr") } } },
                    { QStringLiteral("outputTranscription"),
                        QJsonObject { { QStringLiteral("text"), kTranslated } } } } } });
        });
    // REST and live on one port, as the endpoint setting gives them.
    CuttableLink link(*m_server);
    Harness harness(m_home.path(), link.endpoint(), m_home.path() + "/kept");
    ASSERT_TRUE(harness.waitFor(QStringLiteral("listening"), 20000)) << harness.log();
    openCall();
    ASSERT_TRUE(m_call->isReady());
    ASSERT_EQ(harness.waitFor(QStringLiteral("offered"), 20000),
        QStringLiteral("offered Google Meet call"))
        << harness.log();
    const auto recording = harness.waitFor(QStringLiteral("recording "), 20000);
    ASSERT_TRUE(recording) << harness.log();
    since.start();
    const QUuid id = QUuid::fromString(recording->mid(10));
    ASSERT_FALSE(id.isNull());
    harness.write("translate en");
    ASSERT_EQ(harness.waitFor(QStringLiteral("translating"), 5000), QStringLiteral("translating"))
        << harness.log();

    // The microphone speaks at 3 s and 33 s, the call at 20 s: each piece holds speech.
    waitUntil(since, 3);
    m_microphone->speak(m_micSpeech);
    const double micSeconds = double(m_micSpeech.size()) / 2 / kRate;
    waitUntil(since, 20);
    QProcess call;
    call.start(QStringLiteral("paplay"), { "-d", "lumavert_null", m_callSpeech });
    ASSERT_TRUE(call.waitForStarted());
    EXPECT_TRUE(spinUntil([&] { return call.state() == QProcess::NotRunning; }, 15000));
    const double callEnd = double(since.elapsed()) / 1000;

    // The first two pieces are transcribed while the call goes on.
    EXPECT_TRUE(spinUntil([&] { return store().loadPiece(id, 1).has_value(); }, 30000))
        << harness.log();
    EXPECT_TRUE(store().loadPiece(id, 0).has_value());
    waitUntil(since, 33);
    m_microphone->speak(m_micSpeech);
    // Hung up after the second cut: the stop ends the third piece.
    waitUntil(since, 40);
    m_call.reset();
    ASSERT_TRUE(harness.waitFor(QStringLiteral("stopped"), 15000)) << harness.log();

    // Each track holds its own sentence, and only that one. The windows leave room for the
    // server's latency at either end.
    const QByteArray mic = readAll(kept("mic.raw"));
    const QByteArray system = readAll(kept("system.raw"));
    const double length = double(mic.size()) / 2 / kRate;
    EXPECT_GT(length, 40.0);
    EXPECT_NEAR(double(system.size()) / 2 / kRate, length, 1.0);
    const double callFrom = callEnd - 2.5;
    EXPECT_GT(loudness(mic, 3.8, 3 + micSeconds - 0.8), 300);
    EXPECT_LT(loudness(mic, callFrom, callEnd - 0.5), 30);
    EXPECT_GT(loudness(system, callFrom, callEnd - 0.5), 300);
    EXPECT_LT(loudness(system, 3.8, 3 + micSeconds - 0.8), 30);
    // And the microphone's is that sentence, intact. The window leaves a second either side for
    // a sound server that starts the track late on a loaded machine; nothing else is said there.
    EXPECT_EQ(heardAs(mic, 1.0, 4.5 + micSeconds, { kMicSentence, kTranslated }),
        kMicSentence.toLower().remove(u'.'));

    ASSERT_TRUE(harness.waitFor(QStringLiteral("done"), 60000)) << harness.log();
    EXPECT_TRUE(harness.exitedCleanly()) << harness.log();
    const auto meeting = store().load(id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->status, Meeting::Status::ready());
    EXPECT_EQ(meeting->summary, FakeMeetingModel::reviewed);
    EXPECT_EQ(meeting->title, FakeMeetingModel::title);
    ASSERT_TRUE(meeting->topics);
    EXPECT_EQ(meeting->topics->size(), 1u);
    EXPECT_EQ(meeting->pieceCount, 3);
    EXPECT_EQ(store().loadCuts(id).size(), 3u);
    QStringList lines;
    for (const auto& segment : meeting->transcript)
        lines << segment.text;
    EXPECT_EQ(lines,
        (QStringList {
            FakeMeetingModel::heard(1), FakeMeetingModel::heard(2), FakeMeetingModel::heard(3) }));
    expectPiecesSentAsTheirLength(id, 3);

    // The call's speech reached the translation, and its row was saved at the stop.
    EXPECT_GT(loudChunks, 0) << "no loud call audio reached the live route";
    // The socket opened for the call's voice, not for the microphone's nor for silence.
    ASSERT_TRUE(connectedAt);
    EXPECT_GT(*connectedAt, 19.0);
    const auto translation = TranslatedTranscript::load(id, store());
    ASSERT_TRUE(translation) << harness.log();
    EXPECT_EQ(translation->target, QStringLiteral("en"));
    ASSERT_EQ(translation->rows.size(), 1u);
    EXPECT_EQ(translation->rows.front().original, kCallSentence);
    EXPECT_EQ(translation->rows.front().translated, kTranslated);
    EXPECT_EQ(translation->rows.front().language, QStringLiteral("fr"));
    // Heard once the call spoke, on the recording's clock.
    EXPECT_GT(translation->rows.front().start, 19.0);
}

// Killed 22 s in, after the first piece and two lines of the user's notes are stored: what is on
// the disk reads, the microphone's track lacks at most its last second, and the next launch
// closes the cuts where the tracks end and finishes, sending only the piece not yet stored.
TEST_F(MeetingRoadDesktopTest, AKilledRecordingIsFinishedByTheNextLaunch)
{
    QUuid id;
    double killedAt = 0;
    {
        Harness harness(m_home.path(), m_server->endpoint(), m_home.path() + "/kept");
        ASSERT_TRUE(harness.waitFor(QStringLiteral("listening"), 20000)) << harness.log();
        openCall();
        ASSERT_TRUE(m_call->isReady());
        const auto recording = harness.waitFor(QStringLiteral("recording "), 20000);
        ASSERT_TRUE(recording) << harness.log();
        QElapsedTimer since;
        since.start();
        id = QUuid::fromString(recording->mid(10));
        waitUntil(since, 3);
        m_microphone->speak(m_micSpeech);
        ASSERT_TRUE(spinUntil([&] { return store().loadPiece(id, 0).has_value(); }, 30000))
            << harness.log();
        // Speech in the piece the kill leaves open, too.
        waitUntil(since, 16);
        m_microphone->speak(m_micSpeech);
        harness.write("note Ann books the room");
        harness.write("note Ship on Friday");
        ASSERT_TRUE(harness.waitFor(QStringLiteral("noted 2"), 5000)) << harness.log();
        waitUntil(since, 22);
        killedAt = double(since.elapsed()) / 1000;
        harness.killHard();
    }
    m_call.reset();
    const int sentBefore = m_model->pieces();
    EXPECT_EQ(sentBefore, 1);

    const QString folder = store().folderURL(id);
    const auto record = store().load(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, Meeting::Status::recording());
    ASSERT_EQ(store().loadCuts(id).size(), 1u);
    const qint64 firstCut = store().loadCuts(id).front();
    EXPECT_NEAR(double(firstCut) / kRate, 15.0, 1.0);
    const auto piece = store().loadPiece(id, 0);
    ASSERT_TRUE(piece);
    ASSERT_EQ(piece->segments.size(), 1u);
    EXPECT_EQ(piece->segments.front().text, FakeMeetingModel::heard(1));
    const MyNotes notes = store().loadMyNotes(id);
    ASSERT_EQ(notes.lines.size(), 2u);
    EXPECT_EQ(notes.lines[1].text, QStringLiteral("Ship on Friday"));
    const QByteArray mic = readAll(folder + QStringLiteral("/mic.raw"));
    const qint64 recorded = mic.size() / 2;
    EXPECT_GE(double(recorded) / kRate, killedAt - 1.0);
    EXPECT_GT(loudness(mic, 3.8, 3 + double(m_micSpeech.size()) / 2 / kRate - 0.8), 300);

    Harness next(m_home.path(), m_server->endpoint(), QString());
    ASSERT_TRUE(next.waitFor(QStringLiteral("done"), 60000)) << next.log();
    EXPECT_TRUE(next.exitedCleanly()) << next.log();
    EXPECT_EQ(m_model->pieces() - sentBefore, 1) << "only the piece not yet stored goes again";
    const std::vector<qint64> cuts = store().loadCuts(id);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0], firstCut);
    // Where the longer track ends.
    EXPECT_GE(cuts[1], recorded);
    EXPECT_NEAR(double(cuts[1]) / kRate, double(recorded) / kRate, 1.0);
    const auto meeting = store().load(id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->status, Meeting::Status::ready());
    EXPECT_EQ(meeting->summary, FakeMeetingModel::reviewed);
    EXPECT_EQ(meeting->pieceCount, 2);
    QStringList lines;
    for (const auto& segment : meeting->transcript)
        lines << segment.text;
    EXPECT_EQ(lines, (QStringList { FakeMeetingModel::heard(1), FakeMeetingModel::heard(2) }));
    EXPECT_EQ(store().loadMyNotes(id), notes);
    // The notes were written with the user's own lines.
    const auto requests = m_server->requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& request) {
        return FakeMeetingModel::promptOf(request).contains(QStringLiteral("Ship on Friday"));
    }));
    expectPiecesSentAsTheirLength(id, 2);
}

} // namespace
} // namespace lumavert::test
