#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DumpableMemory.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <functional>
#include <string>

namespace lumavert::test {
namespace {

using Request = FakeGeminiServer::Request;

const QString kSelected = QStringLiteral("Say helo to all");
const QString kQuestion = QStringLiteral("When does the last train to Lyon leave tonight?");
const QByteArray kAgentModel = QByteArrayLiteral("/v1beta/models/gemini-3.5-flash:generateContent");

class KeyMemoryWholeTest : public AccessibleWholeAppTest
{
protected:
    void SetUp() override
    {
        // The app's memory is read as a debugger would: with dumps asked for, for this test alone.
        m_dumpsWereSet = qEnvironmentVariableIsSet("LUMAVERT_CORE_DUMPS");
        m_dumps = qgetenv("LUMAVERT_CORE_DUMPS");
        qputenv("LUMAVERT_CORE_DUMPS", "1");
        AccessibleWholeAppTest::SetUp();
    }
    void TearDown() override
    {
        AccessibleWholeAppTest::TearDown();
        if (m_dumpsWereSet)
            qputenv("LUMAVERT_CORE_DUMPS", m_dumps);
        else
            qunsetenv("LUMAVERT_CORE_DUMPS");
    }

    // Once the road's replies are let go, every copy of the key left in the app's memory: only
    // the keyring's own read, in its undumped pages. A request's text ("x-goog-api-key: " and
    // the key), the header's buffer and anything else of ours must be gone; request texts left
    // are counted in the test's record.
    void expectOnlyTheKeyringsReadLeft(qint64 pid, const char* road)
    {
        spinUntil([] { return false; }, 1500);
        const QList<Occurrence> copies = occurrencesIn(pid, kCanaryKey.toUtf8());
        std::string where;
        int undumped = 0;
        int requestText = 0;
        for (const Occurrence& copy : copies) {
            where += copy.describe() + "\n";
            if (!copy.mapping.dumped())
                ++undumped;
            // The allocator may have reused what came before in that text.
            else if (copy.before.endsWith("api-key: "))
                ++requestText;
        }
        EXPECT_LE(undumped, 1) << where;
        EXPECT_EQ(requestText, 0) << "a request's text is left:\n" << where;
        EXPECT_EQ(undumped, copies.size()) << "a copy of the key is left:\n" << where;
        ::testing::Test::RecordProperty(std::string(road) + "_request_text_copies", requestText);
    }

    ::testing::AssertionResult sentTheKey(
        qsizetype before, const std::function<bool(const Request&)>& road)
    {
        const auto sent = [&] {
            for (const Request& request : m_server->requests().mid(before))
                if (road(request))
                    return true;
            return false;
        };
        if (!spinUntil(sent, 30000))
            return ::testing::AssertionFailure() << "no request was sent";
        for (const Request& request : m_server->requests().mid(before))
            if (request.header("x-goog-api-key") != kCanaryKey.toUtf8())
                return ::testing::AssertionFailure()
                    << request.path.toStdString() << " went without the key";
        return ::testing::AssertionSuccess();
    }

private:
    bool m_dumpsWereSet = false;
    QByteArray m_dumps;
};

// A dictation, a writing tool and a spoken Ask, each answered, in one launch: after each, the
// app's memory holds the key only where the keyring's read keeps it.
TEST_F(KeyMemoryWholeTest, OnlyTheKeyringsReadKeepsTheKeyAfterEachRoad)
{
    m_server->setResponder([](const Request& request) -> std::optional<FakeGeminiServer::Answer> {
        if (!request.path.endsWith(":generateContent"))
            return std::nullopt;
        return FakeGeminiServer::Answer::json(
            200, generateAnswer(QStringLiteral("Say hello to all")));
    });
    m_home->set(QStringLiteral("shortcut.askAI"), QStringLiteral("Ctrl+Alt+A"));
    // The shortcut asks in the panel, not the voice agent.
    m_home->set(QStringLiteral("voiceCommands"), false);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    {
        SCOPED_TRACE("at rest");
        ASSERT_TRUE(app->waitUntilReady(30000));
        expectOnlyTheKeyringsReadLeft(app->pid(), "at_rest");
    }
    {
        SCOPED_TRACE("dictation");
        answerWith(kSpoken);
        const qsizetype before = m_server->requests().size();
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app));
        ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
            << app->log().mid(from).toStdString();
        EXPECT_TRUE(sentTheKey(before, [](const Request&) { return true; }));
        expectOnlyTheKeyringsReadLeft(app->pid(), "dictation");
    }
    {
        SCOPED_TRACE("writing tools");
        ASSERT_EQ(m_field->ask(QStringLiteral("set ") + kSelected + QStringLiteral(" 0")),
            QStringLiteral("ok"));
        ASSERT_TRUE(activate(*m_field));
        ASSERT_EQ(m_field->ask(QStringLiteral("select 4 8")), QStringLiteral("ok"));
        const qsizetype before = m_server->requests().size();
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+space")));
        const auto tool = tree.waitForShown(QStringLiteral("Check Grammar"), 20000);
        ASSERT_TRUE(tool) << app->log().toStdString();
        ASSERT_TRUE(tree.act(*tool));
        ASSERT_TRUE(tree.waitForShown(QStringLiteral("Replace"), 20000)) << shown(tree);
        EXPECT_TRUE(sentTheKey(before,
            [](const Request& request) { return request.path.endsWith(":generateContent"); }));
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        expectOnlyTheKeyringsReadLeft(app->pid(), "writing_tools");
    }
    {
        SCOPED_TRACE("Ask");
        answerWith(kQuestion);
        const qsizetype before = m_server->requests().size();
        ASSERT_TRUE(askAloud(*app));
        EXPECT_TRUE(sentTheKey(before, [](const Request& request) {
            return request.path == kAgentModel;
        })) << app->log().toStdString();
        ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Ask Lumavert"), 20000));
        // The answer's reveal.
        spinUntil([] { return false; }, 1500);
        expectOnlyTheKeyringsReadLeft(app->pid(), "ask");
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    }
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

// A dictation spoken over the live socket: its handshake carried the key, and after the
// dictation the app's memory holds it only where the keyring's read keeps it.
TEST_F(KeyMemoryWholeTest, OnlyTheKeyringsReadKeepsTheKeyAfterALiveDictation)
{
    m_home->set(QStringLiteral("liveTranscription"), true);
    m_server->setLiveSetup(FakeGeminiServer::LiveSetup::confirm);
    m_server->onLiveMessage(
        [](FakeGeminiServer::LiveConnection& connection, const QJsonObject& message) {
            const QJsonObject input = message.value(QStringLiteral("realtimeInput")).toObject();
            if (input.contains(QStringLiteral("activityEnd"))) {
                connection.sendFinal(kSpoken);
                connection.sendTurnComplete();
            }
        });
    answerWith(kSpoken);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    ASSERT_TRUE(app->waitUntilReady(30000));
    const qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    const auto end = waitForEnd(*app, from);
    ASSERT_TRUE(end) << app->log().mid(from).toStdString();
    EXPECT_EQ(*end, QStringLiteral("done(inserted)")) << app->log().mid(from).toStdString();
    ASSERT_GT(m_server->liveConnections(), 0) << app->log().mid(from).toStdString();
    EXPECT_EQ(m_server->liveHandshakeHeader("x-goog-api-key"), kCanaryKey.toUtf8());
    expectOnlyTheKeyringsReadLeft(app->pid(), "live_dictation");
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
