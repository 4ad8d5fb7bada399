#include "core/history/SessionMeta.h"
#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace lumavert::test {
namespace {

class TranscribeWholeTest : public AccessibleWholeAppTest
{
protected:
    static bool hasNode(AppAccessibleTree& tree, const QString& name, int timeoutMs)
    {
        return node(tree, name, timeoutMs).has_value();
    }
    static std::optional<AccessibleNode> node(
        AppAccessibleTree& tree, const QString& name, int timeoutMs)
    {
        return tree.waitForShown(name, timeoutMs);
    }
};

// A recording opened with the application: decoded by the sandboxed ffmpeg, transcribed by the fake
// Gemini server and listed, ready, on the Transcribe page that the "transcribe" command opens;
// opened from its row, it plays.
TEST_F(TranscribeWholeTest, AnOpenedFileIsListedReadyOnTheTranscribePageAndPlays)
{
    const QByteArray piece = generateAnswer(QStringLiteral(
        R"({"segments":[{"speaker":"Ana","text":"Every word arrives.","start":"00:00"}]})"));
    for (int i = 0; i < 3; ++i)
        m_server->enqueue("/v1beta/models/gemini-3.8-flash:generateContent",
            FakeGeminiServer::Answer::json(200, piece));
    auto app = launch({ m_speech });
    ASSERT_TRUE(app->waitUntilReady()) << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();

    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    std::optional<Meeting> imported;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const Meeting& meeting : store.loadAll())
                if (meeting.sourceName == QFileInfo(m_speech).fileName())
                    imported = meeting;
            return imported && imported->status.value != Meeting::Status::Case::processing;
        },
        60000))
        << (imported ? "still processing" : "no record") << app->log().toStdString();
    ASSERT_EQ(imported->status, Meeting::Status::ready()) << imported->status.reason.toStdString();

    ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://transcribe")));
    const auto row = node(tree, QStringLiteral("Voice message, Every word arrives."), 20000);
    ASSERT_TRUE(row) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*row)) << row->describe().toStdString();
    const auto play = node(tree, QStringLiteral("Play"), 20000);
    ASSERT_TRUE(play) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*play)) << play->describe().toStdString();
    EXPECT_TRUE(hasNode(tree, QStringLiteral("Pause"), 10000)) << app->log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_speech));
    EXPECT_TRUE(app->quit());
}

// A transcribed recording's own copy of its audio, deleted from its page: asked first, then the
// copy goes, the record keeps its text and says its audio was removed, the user's file stays.
TEST_F(TranscribeWholeTest, ARecordingsKeptAudioIsDeletedFromItsPageAfterAsking)
{
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    Meeting recording(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-3600), true);
    recording.setKind(Meeting::Kind::recording);
    recording.title = QStringLiteral("Planning call");
    recording.titleIsUser = true;
    recording.duration = 900;
    recording.status = Meeting::Status::ready();
    recording.sourcePath = m_speech;
    recording.sourceName = QFileInfo(m_speech).fileName();
    recording.transcript = { { QStringLiteral("Ana"), QStringLiteral("We ship on Friday."), 0.0 } };
    ASSERT_TRUE(store.save(recording).has_value());
    const QString kept = store.audioURL(recording.id);
    ASSERT_TRUE(QFile::copy(m_speech, kept));

    auto app = launch();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://transcribe")));
    const auto row = node(tree, QStringLiteral("Recording, Planning call"), 20000);
    ASSERT_TRUE(row) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*row));
    const auto more = node(tree, QStringLiteral("More"), 20000);
    ASSERT_TRUE(more) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*more));
    const auto item = node(tree, QStringLiteral("Delete Audio…"), 10000);
    ASSERT_TRUE(item) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*item)) << item->describe().toStdString();
    const auto answer = node(tree, QStringLiteral("Delete Audio"), 10000);
    screenshot(QStringLiteral("transcribe-delete-audio"));
    ASSERT_TRUE(answer) << app->log().toStdString();
    // Nothing goes before the answer.
    EXPECT_TRUE(QFileInfo::exists(kept));
    // Clicked as the user does.
    ASSERT_TRUE(tree.click(*answer)) << answer->describe().toStdString();
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto stored = store.load(recording.id);
            return stored && stored->audioRemoved.value_or(false);
        },
        10000));
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_EQ(store.load(recording.id)->transcript.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(m_speech));
    EXPECT_TRUE(app->quit());
}

// A voice message opens in its own page, in both appearances: its transcript, summary,
// translation and reply, with the page's actions.
TEST_F(TranscribeWholeTest, AVoiceMessageOpensInItsOwnPageInBothAppearances)
{
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    Meeting note(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-600), true);
    note.setKind(Meeting::Kind::voiceMessage);
    note.duration = 75;
    note.status = Meeting::Status::ready();
    note.sourcePath = m_speech;
    note.sourceName = QStringLiteral("note.ogg");
    note.spokenLanguage = QStringLiteral("de-DE");
    note.transcript = {
        { QStringLiteral("Lena"), QStringLiteral("Kommst du heute Abend? Wir essen um acht."),
            0.0 },
        { QStringLiteral("Tom"), QStringLiteral("Ich bringe den Wein mit."), 40.0 },
    };
    note.translations = std::vector<Meeting::SavedTranslation> { { QStringLiteral("en-US"),
        QStringLiteral("Are you coming tonight? We eat at eight. I'll bring the wine.") } };
    note.gist = QStringLiteral("Dinner at eight tonight; Tom brings wine.");
    note.gistLanguage = QStringLiteral("en-US");
    note.replies = std::vector<Meeting::SavedReply> { { QStringLiteral("Ja, bis später!"),
        QStringLiteral("de-DE"), QStringLiteral("say yes"), QDateTime::currentDateTimeUtc() } };
    ASSERT_TRUE(store.save(note).has_value());

    for (const QString& mode : { QStringLiteral("light"), QStringLiteral("dark") }) {
        SCOPED_TRACE(mode.toStdString());
        m_home->set(QStringLiteral("appearanceMode"), mode);
        auto app = launch();
        AppAccessibleTree tree(app->pid());
        ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
        ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://transcribe")));
        const auto row = node(tree, QStringLiteral("Voice message, ") + note.displayTitle(), 20000);
        ASSERT_TRUE(row) << app->log().toStdString();
        ASSERT_TRUE(tree.act(*row));
        for (const QString& name : { QStringLiteral("Export"), QStringLiteral("Translate"),
                 QStringLiteral("Summarize again") })
            EXPECT_TRUE(hasNode(tree, name, 20000)) << name.toStdString();
        screenshot(QStringLiteral("voice-message-page-") + mode);
        EXPECT_TRUE(app->quit());
    }
}

// A reply said into the panel of a received voice note and sent: the words go to the composer,
// which writes the reply from them, and the request is no dictation into Lumavert on the
// Dictation page.
TEST_F(TranscribeWholeTest, AReplySaidInThePanelIsWrittenThereAndTypedNowhere)
{
    const QString reply = QStringLiteral("Yes, see you at eight.");
    m_server->setResponder([reply](const FakeGeminiServer::Request& request) {
        if (!request.path.endsWith(":generateContent"))
            return std::optional<FakeGeminiServer::Answer>();
        if (request.body.contains("wants to reply"))
            return std::optional(FakeGeminiServer::Answer::json(200, generateAnswer(reply)));
        return std::optional(FakeGeminiServer::Answer::json(200,
            generateAnswer(QStringLiteral(
                R"({"segments":[{"speaker":"Ana","text":"Dinner at eight?","start":"00:00"}]})"))));
    });
    auto app = launch({ m_speech });
    ASSERT_TRUE(app->waitUntilReady()) << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto message = onlyMeeting();
            return message && message->status == Meeting::Status::ready();
        },
        60000))
        << app->log().toStdString();
    const auto replyButton = node(tree, QStringLiteral("Reply"), 20000);
    ASSERT_TRUE(replyButton) << app->log().toStdString();

    const qsizetype from = app->log().size();
    ASSERT_TRUE(tree.click(*replyButton)) << replyButton->describe().toStdString();
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 20000, from))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    spinUntil([] { return false; }, 400);
    answerWith(kSpoken);
    screenshot(QStringLiteral("voice-reply-listening"));
    // Send, pressed while it listens, ends the listening.
    const auto send = node(tree, QStringLiteral("Write the reply"), 10000);
    ASSERT_TRUE(send) << app->log().mid(from).toStdString();
    ASSERT_TRUE(tree.click(*send)) << send->describe().toStdString();

    EXPECT_TRUE(hasNode(tree, reply, 30000)) << app->log().mid(from).toStdString();
    screenshot(QStringLiteral("voice-reply-written"));
    const QStringList folders = m_home->sessionFolders();
    ASSERT_EQ(folders.size(), 1);
    const auto meta = SessionMeta::read(folders.first());
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->errorCode.value_or(QString()).toStdString(), "reply");
    EXPECT_NE(meta->targetAppName.value_or(QString()).toStdString(), "Lumavert");
    EXPECT_EQ(fieldText().toStdString(), "");
    EXPECT_TRUE(app->quit());
}

struct ExportCase
{
    const char* name;
    // The Export menu's item.
    QString item;
    QString extension;
    // The Export button pressed as a screen reader does, not clicked.
    bool pressedByScreenReader;
    // The file's text, from the record as stored.
    std::function<QString(const Meeting&)> expected;
};

void PrintTo(const ExportCase& each, std::ostream* out)
{
    *out << each.name;
}

class TranscribeExportWholeTest : public TranscribeWholeTest,
                                  public ::testing::WithParamInterface<ExportCase>
{
};

// A voice message exported from its page's Export menu, opened by a click or by a screen
// reader's press: the save dialog (a Qt file dialog where no desktop portal answers) is given a
// path the way a user types one, and the file there holds the item's transcript in the chosen
// format.
TEST_P(TranscribeExportWholeTest, TheExportMenuWritesTheFileTheUserNames)
{
    const ExportCase& format = GetParam();
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    Meeting note(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-600), true);
    note.setKind(Meeting::Kind::voiceMessage);
    note.title = QStringLiteral("Dinner plans");
    note.titleIsUser = true;
    note.duration = 75;
    note.status = Meeting::Status::ready();
    note.sourcePath = m_speech;
    note.sourceName = QStringLiteral("note.ogg");
    note.spokenLanguage = QStringLiteral("de-DE");
    note.transcript = {
        { QStringLiteral("Lena"), QStringLiteral("Kommst du heute Abend?"), 0.0 },
        { QStringLiteral("Tom"), QStringLiteral("Ich bringe den Wein mit."), 40.0 },
    };
    ASSERT_TRUE(store.save(note).has_value());
    // Not the folder the dialog opens in: the user types where the file goes.
    const QString folder = m_home->root() + QStringLiteral("/exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/for Lena.") + format.extension;

    auto app = launch();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://transcribe")));
    const auto row = node(tree, QStringLiteral("Voice message, Dinner plans"), 20000);
    ASSERT_TRUE(row) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*row));
    const auto exportButton = node(tree, QStringLiteral("Export"), 20000);
    ASSERT_TRUE(exportButton) << app->log().toStdString();
    if (format.pressedByScreenReader) {
        ASSERT_TRUE(tree.act(*exportButton));
    } else {
        // Clicked as the user does: the menu pops up under the button.
        ASSERT_TRUE(tree.click(*exportButton)) << exportButton->describe().toStdString();
    }
    screenshot(QStringLiteral("transcribe-export-menu-") + format.extension);
    const auto item = node(tree, format.item, 10000);
    ASSERT_TRUE(item) << exportButton->describe().toStdString() << "\n"
                      << [&] {
                             std::string all;
                             for (const AccessibleNode& each : tree.walk())
                                 all += each.describe().toStdString() + "\n";
                             return all;
                         }();
    ASSERT_TRUE(tree.act(*item)) << item->describe().toStdString();

    const QString dialog = dialogWindow(QStringLiteral("Save"), 20000);
    ASSERT_FALSE(dialog.isEmpty()) << "no save dialog showed" << app->log().toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog }));
    screenshot(QStringLiteral("transcribe-export-") + format.extension);
    // The name field has the focus and the proposed name: replaced by the whole path.
    ASSERT_TRUE(runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a") }));
    ASSERT_TRUE(runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path }));
    screenshot(QStringLiteral("transcribe-export-") + format.extension + QStringLiteral("-typed"));
    ASSERT_TRUE(
        runProgram(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Return") }));

    QByteArray written;
    EXPECT_TRUE(spinUntil(
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            written = file.readAll();
            return !written.isEmpty();
        },
        10000))
        << "nothing at " << path.toStdString() << app->log().toStdString();
    const auto stored = store.load(note.id);
    ASSERT_TRUE(stored);
    QString text = QString::fromUtf8(written);
    if (format.extension == QLatin1String("txt")) {
        // The date is written in the user's locale: its line is checked for its shape only.
        QStringList lines = text.split(u'\n');
        ASSERT_GE(lines.size(), 2);
        const QString tail = QStringLiteral(" \u00b7 ") + stored->durationText();
        EXPECT_TRUE(lines[1].endsWith(tail) && lines[1].size() > tail.size())
            << lines[1].toStdString();
        lines[1] = QStringLiteral("DATE") + tail;
        text = lines.join(u'\n');
    }
    EXPECT_EQ(text.toStdString(), format.expected(*stored).toStdString());
    EXPECT_TRUE(dialogWindow(QStringLiteral("Save"), 3000).isEmpty()) << "the dialog stayed";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { QFileInfo(path).fileName() });
    EXPECT_TRUE(app->quit());
}

INSTANTIATE_TEST_SUITE_P(Formats, TranscribeExportWholeTest,
    ::testing::Values(
        ExportCase { "Text", QStringLiteral("Text file"), QStringLiteral("txt"), false,
            [](const Meeting& meeting) {
                return QStringLiteral("Dinner plans\nDATE \u00b7 ") + meeting.durationText()
                    + QStringLiteral("\n\nLena: Kommst du heute Abend?\n\nTom: Ich bringe den "
                                     "Wein mit.\n");
            } },
        ExportCase { "Subtitles", QStringLiteral("Subtitles (SRT)"), QStringLiteral("srt"), true,
            [](const Meeting&) {
                return QStringLiteral(
                    "1\n00:00:00,000 --> 00:00:40,000\nKommst du heute Abend?\n"
                    "\n2\n00:00:40,000 --> 00:01:15,000\nIch bringe den Wein mit.\n");
            } }),
    [](const ::testing::TestParamInfo<ExportCase>& each) { return std::string(each.param.name); });

} // namespace
} // namespace lumavert::test
