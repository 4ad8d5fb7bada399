#include "core/history/SessionMeta.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

enum class Road { upload, live };

struct CutCase
{
    Road road;
    const char* name;
};

const CutCase kCutCases[] = {
    { Road::upload, "duringTheUpload" },
    { Road::live, "duringALiveSession" },
};

class NetworkCutWholeTest : public WholeAppTest, public ::testing::WithParamInterface<CutCase>
{
};

// The network goes away while a dictation is on its way: it is kept with its recording, nothing is
// typed, and once the server is back the next launch sends it exactly once.
TEST_P(NetworkCutWholeTest, ACutDictationIsKeptAndSentOnceWhenTheServerIsBack)
{
    const Road road = GetParam().road;
    // Typing on the computer would settle the dictation without the server.
    m_home->set(QStringLiteral("offlineTyping"), false);
    if (road == Road::live) {
        m_home->set(QStringLiteral("liveTranscription"), true);
    } else {
        FakeGeminiServer::Answer held
            = FakeGeminiServer::Answer::json(200, interactionAnswer(kSpoken));
        held.delayMs = 120000;
        answerWith(held);
    }

    auto app = launch();
    qsizetype from = app->log().size();
    if (road == Road::live) {
        ASSERT_TRUE(speak(*app, false));
        ASSERT_TRUE(spinUntil([&] { return !m_server->liveMessages().isEmpty(); }, 20000))
            << "the live session never reached the server:\n"
            << app->log().mid(from).toStdString();
        m_link->cut();
        spinUntil([] { return false; }, 500);
        releaseTalkKey();
    } else {
        ASSERT_TRUE(speak(*app));
        ASSERT_TRUE(spinUntil([&] { return !m_server->requests(kInteractions).isEmpty(); }, 20000))
            << app->log().mid(from).toStdString();
        m_link->cut();
    }
    const auto end = waitForEnd(*app, from);
    ASSERT_TRUE(end) << app->log().mid(from).toStdString();
    EXPECT_EQ(*end, QStringLiteral("done(queuedForRetry)")) << app->log().mid(from).toStdString();
    EXPECT_EQ(fieldText(), QString());

    const QStringList folders = m_home->sessionFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString folder = folders.first();
    std::optional<SessionMeta> meta;
    // The record is written off the main thread, a little after the state.
    EXPECT_TRUE(spinUntil(
        [&] {
            meta = SessionMeta::read(folder);
            return meta && meta->status == SessionMeta::Status::queuedForRetry;
        },
        10000));
    EXPECT_TRUE(app->quit());
    app.reset();

    // The server back; the launch drains the queue.
    ASSERT_TRUE(m_link->restore());
    const qsizetype uploadsBefore = m_server->requests(kInteractions).size();
    answerWith(kSpoken, 4);
    app = launch();
    ASSERT_TRUE(spinUntil(
        [&] {
            meta = SessionMeta::read(folder);
            return meta && meta->status == SessionMeta::Status::recovered;
        },
        40000))
        << app->log().toStdString();
    EXPECT_EQ(meta->rawTranscript, kSpoken);
    EXPECT_EQ(m_server->requests(kInteractions).size(), uploadsBefore + 1);
    EXPECT_EQ(fieldText(), QString()) << "a retried dictation goes to the history, not the field";

    // A new dictation afterwards: the queue is not sent again beside it.
    m_home->set(QStringLiteral("liveTranscription"), false);
    EXPECT_TRUE(app->quit());
    app = launch();
    from = app->log().size();
    ASSERT_TRUE(speak(*app));
    EXPECT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
        << app->log().mid(from).toStdString();
    EXPECT_EQ(m_server->requests(kInteractions).size(), uploadsBefore + 2);
    EXPECT_EQ(fieldText(), kSpoken);
    // The history takes the new dictation on its own queue, a moment after the text lands.
    EXPECT_TRUE(spinUntil([&] { return m_home->historyRows().size() == 2; }, 10000));
    EXPECT_TRUE(app->quit());
}

INSTANTIATE_TEST_SUITE_P(Roads, NetworkCutWholeTest, ::testing::ValuesIn(kCutCases),
    [](const ::testing::TestParamInfo<CutCase>& named) { return std::string(named.param.name); });

} // namespace
} // namespace lumavert::test
