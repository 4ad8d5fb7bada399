#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingNotes.h"
#include "core/meetings/MeetingStore.h"
#include "core/meetings/TranslatedTranscript.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/support/FakeMeetingModel.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace lumavert::test {
namespace {

using Request = FakeGeminiServer::Request;

// Long enough that the request is still waiting when the link goes.
constexpr int kHeldMs = 120000;

bool isPiece(const Request& request)
{
    return !FakeMeetingModel::inlineAudio(request).isEmpty();
}

// The main half of the notes: not a piece, not the discussion half, not the review.
bool isMainNotes(const Request& request)
{
    const QString prompt = FakeMeetingModel::promptOf(request);
    return !isPiece(request)
        && prompt.startsWith(QStringLiteral("You are writing the notes someone will read"))
        && !prompt.contains(*MeetingNotes::instruction(MeetingNotes::Part::topics));
}

qsizetype countOf(const QList<Request>& requests, bool (*kind)(const Request&))
{
    return std::count_if(requests.begin(), requests.end(), kind);
}

class NetworkCutWorkWholeTest : public AccessibleWholeAppTest
{
};

// --- Meetings

struct MeetingCut
{
    bool (*held)(const Request&);
    const char* name;
};

const MeetingCut kMeetingCuts[] = {
    { &isPiece, "duringThePieceUpload" },
    { &isMainNotes, "duringTheNotesRequest" },
};

class MeetingCutWholeTest : public NetworkCutWorkWholeTest,
                            public ::testing::WithParamInterface<MeetingCut>
{
};

// The link goes while a recorded meeting's piece or its notes are on the way: the user is told,
// the recording stays on disk, and one "Try again" once the link is back sends only what was
// lost and ends with the notes.
TEST_P(MeetingCutWholeTest, ACutMeetingIsToldKeptAndFinishedByOneTryAgain)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const auto held = GetParam().held;
    auto model = std::make_shared<FakeMeetingModel>();
    auto holding = std::make_shared<bool>(true);
    m_server->setResponder([model, holding, held](const Request& request) {
        auto answer = model->answer(request);
        if (answer && *holding && held(request)) {
            *holding = false;
            answer->delayMs = kHeldMs;
        }
        return answer;
    });
    const QString speech = m_home->root() + QStringLiteral("/meeting.wav");
    ASSERT_TRUE(runProgram(
        QStringLiteral("espeak-ng"), { QStringLiteral("-w"), speech, FakeMeetingModel::heard(1) }));

    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto app = launch();
    const QString item = takeMeetingNotes(watcher);
    ASSERT_FALSE(item.isEmpty()) << "no status item to take notes from";
    QString folder;
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto meeting = onlyMeeting();
            if (!meeting || meeting->status != Meeting::Status::recording())
                return false;
            folder = meetingStore().folderURL(meeting->id);
            return QFileInfo(folder + QStringLiteral("/mic.raw")).size() > 16000;
        },
        20000))
        << app->log().toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), speech }));
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto labels = watcher.menuLabels(item);
            return labels && labels->contains(QStringLiteral("Stop meeting notes"));
        },
        10000));
    ASSERT_TRUE(watcher.click(item, QStringLiteral("Stop meeting notes")));

    ASSERT_TRUE(spinUntil([&] { return countOf(m_server->requests(), held) == 1; }, 60000))
        << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    const qsizetype cutAt = app->log().size();
    m_link->cut();

    // Told at once on the pill, and by the record that the page and the notepad show.
    const QString failure
        = QStringLiteral("Couldn't reach Gemini. The recording is saved, so you can try again.");
    EXPECT_TRUE(
        tree.waitForShown(
                QStringLiteral("Couldn't write the meeting notes — the recording is saved"), 30000)
            .has_value())
        << app->log().mid(cutAt).toStdString();
    std::optional<Meeting> meeting;
    ASSERT_TRUE(spinUntil(
        [&] {
            meeting = onlyMeeting();
            return meeting && meeting->status.isFailed();
        },
        30000))
        << app->log().mid(cutAt).toStdString();
    EXPECT_EQ(meeting->status.reason, failure);
    EXPECT_TRUE(meetingStore().hasRawAudio(meeting->id)) << "the recording went with the failure";
    const QList<Request> beforeRestore = m_server->requests();
    EXPECT_EQ(countOf(beforeRestore, &isPiece), 1);

    // Back: the failure read out on the meeting's page, and its way out.
    ASSERT_TRUE(m_link->restore());
    ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://meetings")));
    const auto row = tree.waitForShown(meeting->defaultTitle(), 20000);
    ASSERT_TRUE(row) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*row)) << row->describe().toStdString();
    EXPECT_TRUE(tree.waitForShown(failure, 20000).has_value()) << shown(tree);
    const auto again = tree.waitForShown(QStringLiteral("Try again"), 20000);
    ASSERT_TRUE(again) << app->log().toStdString();
    // Pressed as a screen reader presses it: the notepad over the page may hide it.
    ASSERT_TRUE(tree.act(*again)) << again->describe().toStdString();

    ASSERT_TRUE(spinUntil(
        [&] {
            meeting = onlyMeeting();
            return meeting && meeting->status == Meeting::Status::ready()
                && meeting->summary == FakeMeetingModel::reviewed;
        },
        60000))
        << shown(tree) << app->log().mid(cutAt).toStdString();
    EXPECT_EQ(meeting->title, FakeMeetingModel::title);
    ASSERT_FALSE(meeting->transcript.empty());
    // Only what was lost went again, once; a stored piece is not sent twice.
    const QList<Request> all = m_server->requests();
    const bool pieceWasCut = held == &isPiece;
    EXPECT_EQ(countOf(all, &isPiece), pieceWasCut ? 2 : 1);
    EXPECT_EQ(countOf(all, &isMainNotes), pieceWasCut ? 1 : 2);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/mic.raw")));
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Works, MeetingCutWholeTest, ::testing::ValuesIn(kMeetingCuts),
    [](const ::testing::TestParamInfo<MeetingCut>& named) {
        return std::string(named.param.name);
    });

// The link goes while a meeting is translated live: the translation says so and tries again
// as people speak, the recording goes on, and once the link is back one new
// connection carries the translation on in the same transcript.
TEST_F(NetworkCutWorkWholeTest, ACutLiveTranslationGoesOnInTheSameTranscriptOnceTheLinkIsBack)
{
    auto model = std::make_shared<FakeMeetingModel>();
    m_server->setResponder([model](const Request& request) { return model->answer(request); });
    // Each connection answers the first audio it gets with a line heard and translated.
    m_server->setLiveSetup(FakeGeminiServer::LiveSetup::confirm);
    // Kept by the hook, which the server may call until it goes.
    auto answered = std::make_shared<std::set<FakeGeminiServer::LiveConnection*>>();
    const QStringList translations { QStringLiteral("Before the cut."),
        QStringLiteral("After the cut.") };
    m_server->onLiveMessage([answered, translations](FakeGeminiServer::LiveConnection& connection,
                                const QJsonObject& message) {
        if (!message.contains(QStringLiteral("realtimeInput")) || answered->count(&connection)
            || answered->size() >= size_t(translations.size()))
            return;
        const QString text = translations.at(qsizetype(answered->size()));
        answered->insert(&connection);
        connection.send({ { QStringLiteral("serverContent"),
            QJsonObject { { QStringLiteral("inputTranscription"),
                              QJsonObject { { QStringLiteral("text"), text },
                                  { QStringLiteral("languageCode"), QStringLiteral("fr") } } },
                { QStringLiteral("outputTranscription"),
                    QJsonObject { { QStringLiteral("text"), text } } } } } });
    });
    const QString speech = m_home->root() + QStringLiteral("/call.wav");
    ASSERT_TRUE(runProgram(
        QStringLiteral("espeak-ng"), { QStringLiteral("-w"), speech, FakeMeetingModel::heard(1) }));
    const auto speak = [&] {
        return runProgram(QStringLiteral("paplay"),
            { QStringLiteral("-d"), QStringLiteral("lumavert_null"), speech });
    };

    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto app = launch();
    const QString item = takeMeetingNotes(watcher);
    ASSERT_FALSE(item.isEmpty()) << "no status item to take notes from";
    const std::optional<Meeting> meeting = waitForRecordingMeeting();
    ASSERT_TRUE(meeting) << app->log().toStdString();
    const QString mic = meetingStore().folderURL(meeting->id) + QStringLiteral("/mic.raw");

    // Translation is picked in the notepad's transcript, as the user picks it.
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(pickFirstTranslationLanguage(tree, *app, watcher, item));

    // The first voice opens the socket.
    const auto live
        = [&] { return app->log().contains(QStringLiteral("translate: connection 1 live")); };
    for (int i = 0; i < 4 && !live(); ++i)
        ASSERT_TRUE(speak());
    ASSERT_TRUE(app->waitForLog(QStringLiteral("translate: connection 1 live"), 10000))
        << app->log().toStdString();
    ASSERT_TRUE(spinUntil([&] { return answered->size() == 1; }, 20000));
    const qsizetype cutAt = app->log().size();
    const qint64 recordedAtCut = QFileInfo(mic).size();
    m_link->cut();

    // Each voice tries again, further apart each time; nothing reaches the server.
    const auto failures = [&] {
        return app->log().mid(cutAt).count(QStringLiteral("translate: connection failed"));
    };
    for (int i = 0; i < 8 && failures() < 3; ++i)
        ASSERT_TRUE(speak());
    EXPECT_GE(failures(), 3) << app->log().mid(cutAt).toStdString();
    EXPECT_TRUE(tree.waitForShown(QStringLiteral("Translation can't reach Gemini right now. It "
                                                 "tries again when someone speaks."),
                        10000)
                    .has_value())
        << shown(tree);
    EXPECT_GT(QFileInfo(mic).size(), recordedAtCut) << "the recording stopped with the link";
    EXPECT_EQ(m_server->liveConnections(), 1);

    ASSERT_TRUE(m_link->restore());
    const qsizetype restoredAt = app->log().size();
    const auto connected
        = [&] { return app->log().indexOf(QStringLiteral(" live (voice"), restoredAt) >= 0; };
    for (int i = 0; i < 12 && !connected(); ++i)
        ASSERT_TRUE(speak());
    ASSERT_TRUE(connected()) << app->log().mid(cutAt).toStdString();
    ASSERT_TRUE(spinUntil([&] { return answered->size() == 2; }, 20000));
    EXPECT_EQ(m_server->liveConnections(), 2);
    EXPECT_TRUE(tree.waitForShown(QStringLiteral("Into English, live"), 10000).has_value())
        << shown(tree);

    ASSERT_TRUE(watcher.click(item, QStringLiteral("Stop meeting notes")));
    std::optional<TranslatedTranscript> translated;
    ASSERT_TRUE(spinUntil(
        [&] {
            return (translated = TranslatedTranscript::load(meeting->id, meetingStore()))
                .has_value();
        },
        20000));
    QStringList texts;
    for (const auto& row : translated->rows)
        texts << row.translated;
    EXPECT_TRUE(texts.join(u' ').contains(translations.at(0))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.join(u' ').contains(translations.at(1))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(app->quit());
}

// --- Ask

const QByteArray kAskPath = QByteArrayLiteral("/v1beta/models/gemini-3.5-flash:generateContent");
const QString kQuestion = QStringLiteral("When does the last train to Lyon leave tonight?");

QByteArray webAnswer()
{
    const QJsonObject chunk { { "web",
        QJsonObject { { "uri", "https://www.sncf-connect.com" }, { "title", "SNCF Connect" } } } };
    const QJsonObject candidate { { "finishReason", "STOP" },
        { "groundingMetadata", QJsonObject { { "groundingChunks", QJsonArray { chunk } } } },
        { "content",
            QJsonObject { { "parts",
                QJsonArray { QJsonObject { { "text", "The last TGV leaves at 21:59." } } } } } } };
    return QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } })
        .toJson(QJsonDocument::Compact);
}

void pressAskShortcut()
{
    QProcess::execute(QStringLiteral("xdotool"),
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
            QStringLiteral("ctrl+alt+a") });
}

// The link goes while a spoken question's answer is on the way: the panel says so and keeps the
// question, and its Retry once the link is back asks it again, once, and shows the answer.
TEST_F(NetworkCutWorkWholeTest, ACutAskAnswerIsToldKeptAndAnsweredByOneRetry)
{
    answerWith(kQuestion);
    FakeGeminiServer::Answer held = FakeGeminiServer::Answer::json(200, webAnswer());
    held.delayMs = kHeldMs;
    m_server->enqueue(kAskPath, held);
    m_home->set(QStringLiteral("shortcut.askAI"), QStringLiteral("Ctrl+Alt+A"));
    // With voice commands off the shortcut asks in the panel, not the voice agent.
    m_home->set(QStringLiteral("voiceCommands"), false);
    auto app = launch();
    const qsizetype from = app->log().size();
    pressAskShortcut();
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 20000, from))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    pressAskShortcut();
    ASSERT_TRUE(spinUntil([&] { return !m_server->requests(kAskPath).isEmpty(); }, 30000))
        << app->log().mid(from).toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication());
    m_link->cut();

    // The failure's row, read out with its Retry, in place of the thinking lines.
    EXPECT_TRUE(tree.waitForShown(
                        QStringLiteral("You look offline. Try again when you're connected."), 20000)
                    .has_value())
        << shown(tree);
    const auto retry = tree.waitForShown(QStringLiteral("Retry"), 10000);
    ASSERT_TRUE(retry) << shown(tree) << app->log().mid(from).toStdString();
    const QList<AccessibleNode> panel = tree.walk();
    EXPECT_TRUE(std::none_of(panel.begin(), panel.end(), [](const AccessibleNode& node) {
        return node.name == u"Thinking";
    })) << shown(tree);
    EXPECT_EQ(m_server->requests(kAskPath).size(), 1);

    ASSERT_TRUE(m_link->restore());
    m_server->enqueue(kAskPath, FakeGeminiServer::Answer::json(200, webAnswer()));
    ASSERT_TRUE(tree.act(*retry)) << retry->describe().toStdString();
    EXPECT_TRUE(tree.waitForShown(QStringLiteral("SNCF Connect"), 20000).has_value())
        << shown(tree) << app->log().mid(from).toStdString();
    const auto asked = m_server->requests(kAskPath);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.last().body.contains(kQuestion.toUtf8()));
    // The question was heard once; only its answer was asked again.
    EXPECT_EQ(m_server->requests(kInteractions).size(), 1);
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
