#include "core/history/SessionMeta.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace lumavert::test {
namespace {

const QByteArray kFinishing
    = QByteArrayLiteral("/v1beta/models/gemini-3.5-flash-lite:generateContent");

enum class KillPoint { recording, finalizing, transcribing, finishing, inserting };

struct KillCase
{
    KillPoint point;
    const char* name;
};

const KillCase kKillCases[] = {
    { KillPoint::recording, "recording" },
    { KillPoint::finalizing, "finalizing" },
    { KillPoint::transcribing, "transcribing" },
    { KillPoint::finishing, "finishing" },
    { KillPoint::inserting, "inserting" },
};

class KillWholeTest : public WholeAppTest, public ::testing::WithParamInterface<KillCase>
{
protected:
    // Holds the answer of the upload far past the kill.
    static FakeGeminiServer::Answer held(const QByteArray& body, int delayMs = 120000)
    {
        FakeGeminiServer::Answer answer = FakeGeminiServer::Answer::json(200, body);
        answer.delayMs = delayMs;
        return answer;
    }
};

// A dictation killed with SIGKILL at each of its states, then a new launch with another window
// focused: the session is recovered or queued, its words typed at most once, and only into the
// window it was meant for.
TEST_P(KillWholeTest, AKilledDictationIsKeptAndNeverTypedTwiceOrElsewhere)
{
    const KillPoint point = GetParam().point;
    if (point == KillPoint::finishing) {
        // Polishing sends the transcript to a text model; that answer is held.
        m_home->set(QStringLiteral("writingMode"), QStringLiteral("polished"));
        answerWith(kSpoken);
        m_server->enqueue(kFinishing, held(generateAnswer(kSpoken)));
    } else if (point == KillPoint::inserting) {
        // Long enough to freeze the target before the text arrives.
        answerWith(held(interactionAnswer(kSpoken), 4000));
    } else if (point != KillPoint::recording) {
        answerWith(held(interactionAnswer(kSpoken)));
    }

    auto app = launch();
    const qsizetype from = app->log().size();
    const bool releases = point != KillPoint::recording && point != KillPoint::finalizing;
    ASSERT_TRUE(speak(*app, releases));
    bool frozen = false;
    switch (point) {
    case KillPoint::recording:
        break;
    case KillPoint::finalizing:
        releaseTalkKey();
        ASSERT_TRUE(app->waitForLog(QStringLiteral("state → finalizing"), 20000, from))
            << app->log().toStdString();
        break;
    case KillPoint::transcribing:
        ASSERT_TRUE(spinUntil([&] { return !m_server->requests(kInteractions).isEmpty(); }, 20000))
            << app->log().toStdString();
        break;
    case KillPoint::finishing:
        ASSERT_TRUE(spinUntil([&] { return !m_server->requests(kFinishing).isEmpty(); }, 20000))
            << app->log().toStdString();
        break;
    case KillPoint::inserting:
        ASSERT_TRUE(spinUntil([&] { return !m_server->requests(kInteractions).isEmpty(); }, 20000))
            << app->log().toStdString();
        // A stopped target makes every accessibility call to it wait: the insertion hangs.
        ASSERT_EQ(::kill(pid_t(m_field->pid()), SIGSTOP), 0);
        frozen = true;
        EXPECT_TRUE(app->waitForLog(QStringLiteral("state → inserting"), 30000, from))
            << app->log().toStdString();
        break;
    }
    app->killHard();
    releaseTalkKey();
    if (frozen)
        ::kill(pid_t(m_field->pid()), SIGCONT);
    const QString killedLog = app->log().mid(from);
    app.reset();

    const QStringList folders = m_home->sessionFolders();
    ASSERT_EQ(folders.size(), 1) << killedLog.toStdString();
    const QString folder = folders.first();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/audio.caf")).size() > 8000);

    // Another window has the focus when the application comes back.
    DesktopField other(DesktopField::Kind::gtk);
    ASSERT_TRUE(other.isReady());
    ASSERT_TRUE(activate(other));
    answerWith(kSpoken, 3);
    auto again = launch();
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto meta = SessionMeta::read(folder);
            return meta
                && (meta->status == SessionMeta::Status::recovered
                    || meta->status == SessionMeta::Status::queuedForRetry
                    || meta->status == SessionMeta::Status::inserted);
        },
        40000))
        << killedLog.toStdString() << "\n--- after the relaunch:\n"
        << again->log().toStdString();
    const auto meta = SessionMeta::read(folder);
    ASSERT_TRUE(meta);
    if (meta->status == SessionMeta::Status::inserted) {
        EXPECT_EQ(point, KillPoint::inserting) << "only a dictation that was typed says so";
    }
    if (meta->status != SessionMeta::Status::queuedForRetry) {
        EXPECT_EQ(meta->rawTranscript, kSpoken);
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/audio.caf")).size() > 8000)
        << "the recording stays with its record";

    ASSERT_TRUE(spinUntil(
        [&] {
            const auto rows = m_home->historyRows();
            return rows.size() == 1 && rows.first().status == SessionMeta::toRaw(meta->status);
        },
        10000));

    // Whatever was on its way to the frozen entry has been delivered by now.
    spinUntil([] { return false; }, 1500);
    EXPECT_EQ(other.ask(QStringLiteral("text")), QString()) << "typed into another window";
    const QString target = fieldText();
    if (point == KillPoint::inserting) {
        EXPECT_TRUE(target.isEmpty() || target == kSpoken) << target.toStdString();
    } else {
        EXPECT_EQ(target, QString()) << "typed by a dictation that never reached insertion";
    }
    EXPECT_TRUE(again->quit());
}

INSTANTIATE_TEST_SUITE_P(EveryState, KillWholeTest, ::testing::ValuesIn(kKillCases),
    [](const ::testing::TestParamInfo<KillCase>& named) { return std::string(named.param.name); });

// The default output's mute as the sound server tells it: "yes", "no", or empty.
QString defaultOutputMute()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
        { QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@") });
    if (!pactl.waitForFinished(5000))
        return QString();
    return QString::fromUtf8(pactl.readAllStandardOutput()).section(u':', 1).trimmed();
}

bool setDefaultOutputMute(bool muted)
{
    return QProcess::execute(QStringLiteral("pactl"),
               { QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"),
                   muted ? QStringLiteral("1") : QStringLiteral("0") })
        == 0;
}

// Watchers of the output still running, of any application.
// The watchers of this test's own desktop session: tests side by side have theirs.
int outputWatchers()
{
    const QByteArray session = "XDG_RUNTIME_DIR=" + qgetenv("XDG_RUNTIME_DIR");
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains("--watch-quieted-output"))
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly)
            && environment.readAll().split('\0').contains(session))
            ++count;
    }
    return count;
}

enum class QuietMoment { keyDown, muted, finalizing };

struct QuietCase
{
    QuietMoment moment;
    const char* name;
};

const QuietCase kQuietCases[] = {
    { QuietMoment::keyDown, "keyDown" },
    { QuietMoment::muted, "muted" },
    { QuietMoment::finalizing, "finalizing" },
};

class QuietKillWholeTest : public WholeAppTest, public ::testing::WithParamInterface<QuietCase>
{
protected:
    void SetUp() override
    {
        WholeAppTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty())
            GTEST_SKIP() << "no pacat here";
        ASSERT_TRUE(setDefaultOutputMute(false));
        // Another program playing: what a dictation quiets.
        m_player.setStandardInputFile(QStringLiteral("/dev/zero"));
        m_player.start(QStringLiteral("pacat"), { QStringLiteral("--playback") });
        ASSERT_TRUE(m_player.waitForStarted(5000));
        ASSERT_TRUE(spinUntil(
            [] {
                QProcess list;
                list.start(QStringLiteral("pactl"),
                    { QStringLiteral("list"), QStringLiteral("short"),
                        QStringLiteral("sink-inputs") });
                list.waitForFinished(5000);
                return !list.readAllStandardOutput().trimmed().isEmpty();
            },
            10000));
        m_home->set(QStringLiteral("quietMusic"), QStringLiteral("always"));
    }
    void TearDown() override
    {
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished(5000);
        }
        setDefaultOutputMute(false);
        WholeAppTest::TearDown();
    }

    QProcess m_player;
};

// A dictation that quiets the output, killed with SIGKILL at each moment of its quiet: the sound
// comes back without a new launch, and the watcher that brought it back ends too. A clean quit
// afterwards leaves the output as it finds it and no watcher behind.
TEST_P(QuietKillWholeTest, AKilledQuietDictationGivesTheSoundBackWithoutARelaunch)
{
    const QuietMoment moment = GetParam().moment;
    answerWith(kSpoken, 2);
    auto app = launch();
    const qsizetype from = app->log().size();
    if (moment == QuietMoment::keyDown) {
        pressTalkKey();
        ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 20000, from))
            << app->log().toStdString();
    } else {
        ASSERT_TRUE(speak(*app, false));
        ASSERT_TRUE(app->waitForLog(QStringLiteral("quiet music: muted the output"), 20000, from))
            << app->log().toStdString();
        EXPECT_EQ(defaultOutputMute(), QStringLiteral("yes"));
        if (moment == QuietMoment::finalizing) {
            releaseTalkKey();
            ASSERT_TRUE(app->waitForLog(QStringLiteral("state → finalizing"), 20000, from))
                << app->log().toStdString();
        }
    }
    app->killHard();
    QElapsedTimer since;
    since.start();
    releaseTalkKey();
    const QString killedLog = app->log().mid(from);
    app.reset();
    EXPECT_TRUE(spinUntil([] { return defaultOutputMute() == QStringLiteral("no"); }, 10000))
        << killedLog.toStdString();
    std::fprintf(stderr, "the sound was back %lld ms after the kill\n",
        static_cast<long long>(since.elapsed()));
    EXPECT_TRUE(spinUntil([] { return outputWatchers() == 0; }, 10000));

    // The user mutes by hand; a launch and a clean quit leave that as it is.
    ASSERT_TRUE(setDefaultOutputMute(true));
    auto again = launch();
    ASSERT_TRUE(again->waitUntilReady(30000)) << again->log().toStdString();
    EXPECT_EQ(outputWatchers(), 1);
    EXPECT_TRUE(again->quit());
    EXPECT_TRUE(spinUntil([] { return outputWatchers() == 0; }, 10000));
    EXPECT_EQ(defaultOutputMute(), QStringLiteral("yes"));
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, QuietKillWholeTest, ::testing::ValuesIn(kQuietCases),
    [](const ::testing::TestParamInfo<QuietCase>& named) { return std::string(named.param.name); });

} // namespace
} // namespace lumavert::test
