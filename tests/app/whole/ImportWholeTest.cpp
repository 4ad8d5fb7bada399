#include "core/foundation/KeychainStore.h"
#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeMeetingModel.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XTestKey.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace lumavert::test {
namespace {

class ImportWholeTest : public WholeAppTest
{
protected:
    void answerOnePiece()
    {
        const QByteArray piece = generateAnswer(QStringLiteral(
            R"({"segments":[{"speaker":"Ana","text":"Every word arrives.","start":"00:00"}]})"));
        for (int i = 0; i < 3; ++i)
            m_server->enqueue("/v1beta/models/gemini-3.8-flash:generateContent",
                FakeGeminiServer::Answer::json(200, piece));
    }

    // The record of the speech file once it has left processing.
    std::optional<Meeting> waitForImport(LumavertProcess& app)
    {
        const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
        std::optional<Meeting> imported;
        spinUntil(
            [&] {
                app.log();
                for (const Meeting& meeting : store.loadAll())
                    if (meeting.sourceName == QStringLiteral("speech.wav"))
                        imported = meeting;
                return imported && imported->status.value != Meeting::Status::Case::processing;
            },
            60000);
        return imported;
    }

    void expectTranscribed(const std::optional<Meeting>& imported)
    {
        EXPECT_EQ(imported->status, Meeting::Status::ready())
            << imported->status.reason.toStdString();
        EXPECT_EQ(imported->kind(), Meeting::Kind::voiceMessage);
        ASSERT_FALSE(imported->transcript.empty());
        EXPECT_EQ(imported->transcript.front().text, QStringLiteral("Every word arrives."));
        // The user's own file is never removed.
        EXPECT_TRUE(QFileInfo::exists(m_speech));
    }
};

// The road of a file opened with the application: probed and decoded by the sandboxed ffmpeg,
// its one part transcribed by the fake Gemini server, the record ready in the meeting store.
TEST_F(ImportWholeTest, AWavOpenedWithTheApplicationEndsReady)
{
    answerOnePiece();
    auto app = launch({ m_speech });
    ASSERT_TRUE(app->waitUntilReady());
    const std::optional<Meeting> imported = waitForImport(*app);
    ASSERT_TRUE(imported && imported->status.value != Meeting::Status::Case::processing)
        << app->log().toStdString();
    expectTranscribed(imported);
    EXPECT_TRUE(app->quit());
}

// A file opened with the application while it runs: the second launch hands the file over and
// goes; the running application imports it.
TEST_F(ImportWholeTest, AWavOpenedWhileTheApplicationRunsIsImportedByIt)
{
    answerOnePiece();
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    LumavertProcess second(*m_home, { m_speech });
    ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 20000));
    EXPECT_TRUE(second.exitedCleanly()) << second.log().toStdString();
    const std::optional<Meeting> imported = waitForImport(*app);
    ASSERT_TRUE(imported && imported->status.value != Meeting::Status::Case::processing)
        << app->log().toStdString() << "\n---\n"
        << second.log().toStdString();
    expectTranscribed(imported);
    EXPECT_TRUE(app->quit());
}

// A voice note double-clicked in a file manager while the application runs, in both
// appearances: the file manager starts the application's desktop entry with the note's URI, the
// launch hands it over, and the note's panel shows its transcript.
TEST_F(ImportWholeTest, AVoiceNoteOpenedFromTheFileManagerShowsItsTranscript)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed";
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const auto accessibilityOff
        = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
    // The entry as packaged, with the program it starts where this build has it.
    QFile packaged(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/app/shell/packaging/ai.lumavert.mac.desktop"));
    ASSERT_TRUE(packaged.open(QIODevice::ReadOnly));
    QString entry = QString::fromUtf8(packaged.readAll());
    ASSERT_TRUE(entry.contains(QStringLiteral("\nExec=lumavert %U\n")));
    const QString program
        = qEnvironmentVariable("LUMAVERT_EXECUTABLE", QStringLiteral(LUMAVERT_EXECUTABLE));
    entry.replace(QStringLiteral("\nExec=lumavert "), QStringLiteral("\nExec=") + program + u' ');
    entry.replace(
        QStringLiteral("\nTryExec=lumavert\n"), QStringLiteral("\nTryExec=") + program + u'\n');
    const QString desktopFile = m_home->root() + QStringLiteral("/ai.lumavert.mac.desktop");
    QFile written(desktopFile);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(entry.toUtf8());
    written.close();

    for (const QString& mode : { QStringLiteral("light"), QStringLiteral("dark") }) {
        SCOPED_TRACE(mode.toStdString());
        m_home->set(QStringLiteral("appearanceMode"), mode);
        answerOnePiece();
        // An Opus note as messengers save them, a name with spaces; each its own sound.
        const QString note
            = m_home->root() + QStringLiteral("/Voice note ") + mode + QStringLiteral(".ogg");
        ASSERT_TRUE(runProgram(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), m_speech,
                QStringLiteral("-af"),
                QStringLiteral("volume=%1").arg(mode == u"light" ? 0.9 : 0.8),
                QStringLiteral("-c:a"), QStringLiteral("libopus"), note }));
        auto app = launch();
        AppAccessibleTree tree(app->pid());
        ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
        LumavertProcess fileManager(
            *m_home, QStringLiteral("gio"), { QStringLiteral("launch"), desktopFile, note });
        ASSERT_TRUE(spinUntil([&] { return !fileManager.isRunning(); }, 20000));
        EXPECT_TRUE(fileManager.exitedCleanly()) << fileManager.log().toStdString();

        ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Voice message"), 60000))
            << app->log().toStdString();
        // As a screen reader reads the panel.
        const auto transcriptShown = [&] {
            for (const AccessibleNode& node : tree.walk(QStringLiteral("Voice message")))
                if (node.name == u"Every word arrives.")
                    return true;
            return false;
        };
        EXPECT_TRUE(spinUntil(transcriptShown, 60000)) << app->log().toStdString() << [&] {
            std::string all;
            for (const AccessibleNode& node : tree.walk(QStringLiteral("Voice message")))
                all += node.describe().toStdString() + "\n";
            return all;
        }();
        // The note is in a language of the user's: nothing asks for a translation.
        for (const auto& request : m_server->requests())
            EXPECT_FALSE(FakeMeetingModel::promptOf(request).contains(QStringLiteral("Translate")))
                << FakeMeetingModel::promptOf(request).left(200).toStdString();
        screenshot(QStringLiteral("voice-note-opened-") + mode);
        // The panel is shown without the focus, over another application: Escape still
        // closes it.
        {
            XTestKey escape(XK_Escape);
            escape.set(true);
            escape.set(false);
        }
        EXPECT_TRUE(spinUntil(
            [&] { return !tree.windows().contains(QStringLiteral("Voice message")); }, 10000))
            << "Escape left the panel open";
        const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
        bool listed = false;
        for (const Meeting& meeting : store.loadAll())
            listed = listed || meeting.sourceName == QFileInfo(note).fileName();
        EXPECT_TRUE(listed);
        EXPECT_TRUE(QFileInfo::exists(note));
        EXPECT_TRUE(app->quit());
    }
}

// Without a Gemini key nothing is made of the file and the pill says what to do.
TEST_F(ImportWholeTest, AWavOpenedWithoutAKeyIsToldWhatToDo)
{
    ASSERT_TRUE(KeychainStore::deleteKey(false));
    m_keySaved = false;
    auto app = launch({ m_speech });
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    const QString told = QStringLiteral("Add your Gemini API key in Settings to transcribe files.");
    EXPECT_TRUE(spinUntil(
        [&] {
            for (const AccessibleNode& node : tree.walk())
                if (node.name.contains(told))
                    return true;
            return false;
        },
        30000))
        << app->log().toStdString();
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    EXPECT_TRUE(store.loadAll().empty());
    EXPECT_TRUE(QFileInfo::exists(m_speech));
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
