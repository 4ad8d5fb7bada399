#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/support/FakeMeetingModel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <string_view>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace lumavert::test {
namespace {

using Request = FakeGeminiServer::Request;

const QString kRequest = QStringLiteral("What does this window say?");
const QByteArray kAgentModel = QByteArrayLiteral("/v1beta/models/gemini-3.5-flash:generateContent");
const QString kSelected = QStringLiteral("their going too the station tomorow");
const QString kQuestion = QStringLiteral("When does the last train to Lyon leave tonight?");
// How the Ask panel tells a request the server would not answer.
const QString kUnanswered
    = QStringLiteral("Gemini isn't answering right now. Try again in a moment.");

bool anyRequest(const Request&)
{
    return true;
}

bool toTheAgentModel(const Request& request)
{
    return request.path == kAgentModel;
}

bool isPiece(const Request& request)
{
    return !FakeMeetingModel::inlineAudio(request).isEmpty();
}

// Either half of the notes.
bool isNotes(const Request& request)
{
    return !isPiece(request)
        && FakeMeetingModel::promptOf(request).startsWith(
            QStringLiteral("You are writing the notes someone will read"));
}

class SecretsWholeTest : public AccessibleWholeAppTest
{
protected:
    // Waits for a request of `road` after the first `before`, and checks that every request
    // since carried the key: a road that never sent it would pass the leak checks for nothing.
    ::testing::AssertionResult sentTheKey(
        qsizetype before, bool (*road)(const Request&) = anyRequest, int timeoutMs = 30000)
    {
        const auto sent = [&] {
            const QList<Request> since = m_server->requests().mid(before);
            return std::any_of(since.begin(), since.end(), road);
        };
        if (!spinUntil(sent, timeoutMs))
            return ::testing::AssertionFailure() << "no request was sent";
        for (const auto& request : m_server->requests().mid(before))
            if (request.header("x-goog-api-key") != kCanaryKey.toUtf8())
                return ::testing::AssertionFailure()
                    << request.path.toStdString() << " went without the key";
        return ::testing::AssertionSuccess();
    }

    // The leak checks of what is written run as each test ends; this one reads the screen as a
    // road's failure is told there.
    void expectNoSecretShown(AppAccessibleTree& tree)
    {
        const QList<QByteArray> forms = secretForms();
        for (const AccessibleNode& node : tree.walk()) {
            const QByteArray name = node.name.toUtf8();
            for (const QByteArray& form : forms)
                EXPECT_FALSE(name.contains(form))
                    << "a secret (" << form.toStdString() << ") is shown in "
                    << node.describe().toStdString();
        }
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
        expectNoSecretShown(tree);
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
        const qsizetype before = m_server->requests().size();
        releaseTalkKey();
        ASSERT_TRUE(sentTheKey(before, toTheAgentModel)) << app->log().mid(from).toStdString();
        EXPECT_TRUE(waitForEnd(*app, from)) << app->log().mid(from).toStdString();
        expectNoSecretShown(tree);
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), { "key", "Escape" }), 0);
    }
    {
        SCOPED_TRACE("file opened with the application");
        const qsizetype before = m_server->requests().size();
        LumavertProcess second(*m_home, { m_speech });
        ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 20000));
        EXPECT_TRUE(sentTheKey(before, anyRequest, 60000)) << app->log().toStdString();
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
        expectNoSecretShown(tree);
    }
    {
        SCOPED_TRACE("voice message");
        ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://transcribe")));
        // Under the page's intro story the row may lie below the fold: a screen reader reaches
        // it all the same.
        std::optional<AccessibleNode> row;
        spinUntil(
            [&] {
                for (const AccessibleNode& each : tree.walk())
                    if (each.name == QStringLiteral("Voice message, Dinner plans"))
                        row = each;
                return row.has_value();
            },
            20000);
        ASSERT_TRUE(row) << app->log().toStdString();
        ASSERT_TRUE(tree.act(*row));
        const auto summarize = tree.waitForShown(QStringLiteral("Summarize again"), 20000);
        ASSERT_TRUE(summarize) << app->log().toStdString();
        const qsizetype before = m_server->requests().size();
        ASSERT_TRUE(tree.click(*summarize));
        EXPECT_TRUE(sentTheKey(before)) << shown(tree);
        // Its failure is told on the page, not kept with the message.
        EXPECT_TRUE(spinUntil(
            [&] { return tree.waitForShown(QStringLiteral("Summarize again"), 1000).has_value(); },
            20000));
        expectNoSecretShown(tree);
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
        // Its failure is told in the panel, which offers to try again.
        EXPECT_TRUE(spinUntil(
            [&] {
                return tree
                    .find(QStringLiteral("push button"), QStringLiteral("Try again"),
                        QStringLiteral("Writing tools"))
                    .has_value();
            },
            20000))
            << shown(tree);
        // And why, for a screen reader too.
        const QList<AccessibleNode> panel = tree.walk(QStringLiteral("Writing tools"));
        EXPECT_TRUE(std::any_of(panel.cbegin(), panel.cend(), [](const AccessibleNode& node) {
            return node.role == u"alert message" && node.name == kUnanswered;
        })) << shown(tree);
        expectNoSecretShown(tree);
    }
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

// A second launch, with voice commands off so that the Ask shortcut asks in its panel rather
// than the voice agent: a spoken Ask, a meeting translated live in its notepad, and the upload
// of the meeting's pieces and its notes, each answered with its own request as above.
TEST_F(SecretsWholeTest, MeetingAndSpokenAskAnsweredWithTheirOwnRequestsWriteNoSecret)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    m_server->setEcho(400);
    // Only the first piece sent is handed back: the next try at it is heard, so the notes are
    // asked too.
    auto model = std::make_shared<FakeMeetingModel>();
    auto pieces = std::make_shared<int>(0);
    m_server->setResponder(
        [model, pieces](const Request& request) -> std::optional<FakeGeminiServer::Answer> {
            if (!isPiece(request) || (*pieces)++ == 0)
                return std::nullopt;
            return model->answer(request);
        });
    // The translation's socket gets its handshake and setup back in an error, then is closed.
    m_server->setLiveSetup(FakeGeminiServer::LiveSetup::silent);
    FakeGeminiServer* server = m_server.get();
    m_server->onLiveMessage(
        [server](FakeGeminiServer::LiveConnection& connection, const QJsonObject& message) {
            if (!message.contains(QStringLiteral("setup")))
                return;
            const QByteArray echoed = "GET " + server->liveHandshakeUrl().toEncoded()
                + "\r\nx-goog-api-key: " + server->liveHandshakeHeader("x-goog-api-key")
                + "\r\n\r\n" + QJsonDocument(message).toJson(QJsonDocument::Compact);
            connection.sendError(QString::fromUtf8(echoed));
            connection.close();
        });
    m_home->set(QStringLiteral("shortcut.askAI"), QStringLiteral("Ctrl+Alt+A"));
    m_home->set(QStringLiteral("voiceCommands"), false);
    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();

    {
        SCOPED_TRACE("spoken Ask");
        // The question is heard; the Ask's own request is the one handed back.
        answerWith(kQuestion);
        const qsizetype from = app->log().size();
        const qsizetype before = m_server->requests().size();
        ASSERT_TRUE(askAloud(*app));
        ASSERT_TRUE(sentTheKey(before, toTheAgentModel)) << app->log().mid(from).toStdString();
        EXPECT_TRUE(tree.waitForShown(kUnanswered, 20000)) << shown(tree);
        expectNoSecretShown(tree);
        // Escape belongs to the panel while it is up.
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        EXPECT_TRUE(spinUntil(
            [&] { return !tree.windows().contains(QStringLiteral("Ask Lumavert")); }, 10000));
    }

    const QString item = takeMeetingNotes(watcher);
    ASSERT_FALSE(item.isEmpty()) << "no status item to take notes from";
    ASSERT_TRUE(waitForRecordingMeeting()) << app->log().toStdString();
    {
        SCOPED_TRACE("live translation");
        const QString speech = m_home->root() + QStringLiteral("/call.wav");
        ASSERT_TRUE(runProgram(QStringLiteral("espeak-ng"),
            { QStringLiteral("-w"), speech, FakeMeetingModel::heard(1) }));
        ASSERT_TRUE(pickFirstTranslationLanguage(tree, *app, watcher, item));
        // The first voice opens the socket; its failure comes once the echo is read.
        const qsizetype from = app->log().size();
        const auto failed = [&] {
            return app->log().indexOf(QStringLiteral("translate: connection failed"), from) >= 0;
        };
        for (int i = 0; i < 4 && m_server->liveConnections() == 0; ++i)
            ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
                { QStringLiteral("-d"), QStringLiteral("lumavert_null"), speech }));
        ASSERT_GT(m_server->liveConnections(), 0) << app->log().mid(from).toStdString();
        EXPECT_EQ(m_server->liveHandshakeHeader("x-goog-api-key"), kCanaryKey.toUtf8());
        EXPECT_TRUE(spinUntil(failed, 30000)) << app->log().mid(from).toStdString();
        expectNoSecretShown(tree);
    }
    {
        SCOPED_TRACE("meeting's pieces and notes");
        const qsizetype before = m_server->requests().size();
        ASSERT_TRUE(watcher.click(item, QStringLiteral("Stop meeting notes")));
        EXPECT_TRUE(sentTheKey(before, isPiece, 60000)) << app->log().toStdString();
        EXPECT_TRUE(sentTheKey(before, isNotes, 90000)) << app->log().toStdString();
        EXPECT_TRUE(spinUntil(
            [&] {
                const auto meeting = onlyMeeting();
                return meeting && meeting->status.value == Meeting::Status::Case::failed;
            },
            60000))
            << app->log().toStdString();
        // One piece handed back and heard again.
        EXPECT_GE(*pieces, 2);
        expectNoSecretShown(tree);
    }
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

// A core dump of the application would hold the key: there is none unless the user asks for
// one, however the session's limit stands. The process stays dumpable either way, or the
// desktop portal refuses it: a process that is not has its /proc entries owned by root.
TEST_F(SecretsWholeTest, NoCoreDumpUnlessTheUserAsksForOne)
{
    rlimit ours {};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &ours), 0);
    const rlimit open { RLIM_INFINITY, RLIM_INFINITY };
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &open), 0) << "the session keeps a lower hard limit";
    const bool wasSet = qEnvironmentVariableIsSet("LUMAVERT_CORE_DUMPS");
    const QByteArray asked = qgetenv("LUMAVERT_CORE_DUMPS");
    // The effective user of the process, and the owner of its /proc entries.
    const auto dumpOwner = [](qint64 pid) -> std::optional<std::pair<uint, uint>> {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        struct stat entry
        {
        };
        if (!status.open(QIODevice::ReadOnly)
            || stat(QFile::encodeName(status.fileName()).constData(), &entry) != 0)
            return std::nullopt;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Uid:"))
                continue;
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            if (ids.size() >= 2)
                return std::pair { ids.at(1).toUInt(), uint(entry.st_uid) };
        }
        return std::nullopt;
    };
    const auto coreLimit = [](qint64 pid) {
        QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
        if (!limits.open(QIODevice::ReadOnly))
            return QString();
        for (const QByteArray& line : limits.readAll().split('\n'))
            if (line.startsWith("Max core file size"))
                return QString::fromLatin1(line.mid(26).simplified());
        return QString();
    };
    for (const char* value : { "0", "1" }) {
        SCOPED_TRACE(value);
        qputenv("LUMAVERT_CORE_DUMPS", value);
        auto app = launch();
        ASSERT_TRUE(app->waitUntilReady(30000)) << app->log().toStdString();
        EXPECT_EQ(coreLimit(app->pid()),
            value == std::string_view("1") ? QStringLiteral("unlimited unlimited bytes")
                                           : QStringLiteral("0 0 bytes"));
        const auto owner = dumpOwner(app->pid());
        ASSERT_TRUE(owner);
        EXPECT_EQ(owner->first, owner->second) << "the /proc entries are the app's own user's";
        EXPECT_TRUE(app->quit());
    }
    if (wasSet)
        qputenv("LUMAVERT_CORE_DUMPS", asked);
    else
        qunsetenv("LUMAVERT_CORE_DUMPS");
    setrlimit(RLIMIT_CORE, &ours);
}

} // namespace
} // namespace lumavert::test
