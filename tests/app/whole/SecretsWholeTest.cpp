#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QProcess>
#include <QUuid>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

const QString kRequest = QStringLiteral("What does this window say?");
const QByteArray kAgentModel = QByteArrayLiteral("/v1beta/models/gemini-3.5-flash:generateContent");
const QString kSelected = QStringLiteral("their going too the station tomorow");

class SecretsWholeTest : public AccessibleWholeAppTest
{
protected:
    // Waits for a request after the first `before`, and checks that it carried the key: a road
    // that never sent it would pass the leak checks for nothing.
    ::testing::AssertionResult sentTheKey(qsizetype before, int timeoutMs = 30000)
    {
        if (!spinUntil([&] { return m_server->requests().size() > before; }, timeoutMs))
            return ::testing::AssertionFailure() << "no request was sent";
        for (const auto& request : m_server->requests().mid(before))
            if (request.header("x-goog-api-key") != kCanaryKey.toUtf8())
                return ::testing::AssertionFailure()
                    << request.path.toStdString() << " went without the key";
        return ::testing::AssertionSuccess();
    }

    Meeting savedVoiceMessage()
    {
        Meeting note(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-600), true);
        note.setKind(Meeting::Kind::voiceMessage);
        note.title = QStringLiteral("Dinner plans");
        note.titleIsUser = true;
        note.duration = 75;
        note.status = Meeting::Status::ready();
        note.sourcePath = m_speech;
        note.sourceName = QStringLiteral("note.ogg");
        note.spokenLanguage = QStringLiteral("de-DE");
        note.transcript = { { QStringLiteral("Lena"),
            QStringLiteral("Kommst du heute Abend? Wir essen um acht."), 0.0 } };
        note.gist = QStringLiteral("Dinner at eight tonight.");
        note.gistLanguage = QStringLiteral("en-US");
        return note;
    }
};

// One launch sends the key down every road while the server hands each request back in its
// answer (error body, header and reason phrase), as a broken proxy would: dictation, the voice
// agent, a file opened with the application, a voice message's summary and a writing tool.
// Each road fails, and no secret reaches a record, a log, a temporary or any other file.
TEST_F(SecretsWholeTest, EveryRoadAnsweredWithItsOwnRequestWritesNoSecret)
{
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    const Meeting note = savedVoiceMessage();
    ASSERT_TRUE(store.save(note).has_value());
    m_server->setEcho(400);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();

    {
        SCOPED_TRACE("dictation");
        const qsizetype before = m_server->requests().size();
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app));
        EXPECT_TRUE(sentTheKey(before));
        const auto end = waitForEnd(*app, from);
        ASSERT_TRUE(end) << app->log().mid(from).toStdString();
        EXPECT_TRUE(end->startsWith(QStringLiteral("failed"))) << end->toStdString();
    }
    {
        SCOPED_TRACE("voice agent");
        // The spoken request is heard; the agent's own request is the one handed back.
        answerWith(kRequest);
        const qsizetype from = app->log().size();
        XTestKey shift(XK_Shift_L);
        ASSERT_TRUE(shift.isOpen());
        spinUntil([] { return false; }, 300);
        pressTalkKey();
        spinUntil([] { return false; }, 60);
        shift.set(true);
        shift.set(false);
        ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 20000, from))
            << app->log().mid(from).toStdString();
        spinUntil([] { return false; }, 500);
        ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
            { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
        spinUntil([] { return false; }, 400);
        const qsizetype asked = m_server->requests(kAgentModel).size();
        releaseTalkKey();
        ASSERT_TRUE(
            spinUntil([&] { return m_server->requests(kAgentModel).size() > asked; }, 30000))
            << app->log().mid(from).toStdString();
        EXPECT_EQ(
            m_server->requests(kAgentModel).last().header("x-goog-api-key"), kCanaryKey.toUtf8());
        EXPECT_TRUE(waitForEnd(*app, from)) << app->log().mid(from).toStdString();
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), { "key", "Escape" }), 0);
    }
    {
        SCOPED_TRACE("file opened with the application");
        const qsizetype before = m_server->requests().size();
        LumavertProcess second(*m_home, { m_speech });
        ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 20000));
        EXPECT_TRUE(sentTheKey(before, 60000)) << app->log().toStdString();
        std::optional<Meeting> imported;
        EXPECT_TRUE(spinUntil(
            [&] {
                app->log();
                for (const Meeting& meeting : store.loadAll())
                    if (meeting.sourceName == QStringLiteral("speech.wav"))
                        imported = meeting;
                return imported && imported->status.value == Meeting::Status::Case::failed;
            },
            60000))
            << app->log().toStdString();
    }
    {
        SCOPED_TRACE("voice message");
        ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://transcribe")));
        const auto row = tree.waitForShown(QStringLiteral("Voice message, Dinner plans"), 20000);
        ASSERT_TRUE(row) << app->log().toStdString();
        ASSERT_TRUE(tree.act(*row));
        const auto summarize = tree.waitForShown(QStringLiteral("Summarize again"), 20000);
        ASSERT_TRUE(summarize) << app->log().toStdString();
        const qsizetype before = m_server->requests().size();
        ASSERT_TRUE(tree.click(*summarize));
        EXPECT_TRUE(sentTheKey(before)) << [&] {
            QStringList names;
            for (const AccessibleNode& node : tree.walk())
                names << node.describe();
            return names.join(QStringLiteral("\n")).toStdString();
        }();
        // Its failure is told on the page, not kept with the message.
        EXPECT_TRUE(spinUntil(
            [&] { return tree.waitForShown(QStringLiteral("Summarize again"), 1000).has_value(); },
            20000));
    }
    {
        SCOPED_TRACE("writing tools");
        ASSERT_EQ(m_field->ask(QStringLiteral("set ") + kSelected + QStringLiteral(" 0")),
            QStringLiteral("ok"));
        ASSERT_TRUE(activate(*m_field));
        ASSERT_EQ(m_field->ask(QStringLiteral("select 0 %1").arg(kSelected.size())),
            QStringLiteral("ok"));
        const qsizetype from = app->log().size();
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("xdotool"), { "key", "--clearmodifiers", "ctrl+alt+space" }),
            0);
        ASSERT_TRUE(tree.waitForShown(QStringLiteral("Check Grammar"), 20000))
            << app->log().mid(from).toStdString();
        const qsizetype before = m_server->requests().size();
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), { "key", "ctrl+1" }), 0);
        EXPECT_TRUE(sentTheKey(before)) << app->log().mid(from).toStdString();
        EXPECT_EQ(fieldText(), kSelected);
    }
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

} // namespace
} // namespace lumavert::test
