#include "core/history/SessionMeta.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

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

} // namespace
} // namespace lumavert::test
