#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DumpableMemory.h"

#include <gtest/gtest.h>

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

    // Once the road's replies are let go, every copy of the key in the app's memory: none may
    // be left, dumped or not, since nothing uses the key between requests.
    void expectNoKeyLeft(qint64 pid)
    {
        spinUntil([] { return false; }, 1500);
        const QList<Occurrence> copies = occurrencesIn(pid, kCanaryKey.toUtf8());
        std::string where;
        for (const Occurrence& copy : copies)
            where += copy.describe() + "\n";
        EXPECT_TRUE(copies.isEmpty()) << copies.size() << " copies of the key:\n" << where;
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

// A dictation, a writing tool and a spoken Ask, each answered, in one launch: after each, no
// copy of the key is left anywhere in the app's memory, Qt's request and socket buffers included.
TEST_F(KeyMemoryWholeTest, NoCopyOfTheKeyOutlivesARoadsRequests)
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
        expectNoKeyLeft(app->pid());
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
        expectNoKeyLeft(app->pid());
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
        expectNoKeyLeft(app->pid());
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
        expectNoKeyLeft(app->pid());
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    }
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

} // namespace
} // namespace lumavert::test
