#include "tests/app/whole/WholeAppTest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

const QString kRequest = QStringLiteral("What does this window say?");
const QByteArray kAgentModel = QByteArrayLiteral("/v1beta/models/gemini-3.5-flash:generateContent");

QByteArray screenAnswer()
{
    const QJsonObject candidate { { "finishReason", "STOP" },
        { "content",
            QJsonObject { { "parts",
                QJsonArray { QJsonObject { { "text",
                    "<answer from=\"screen\">It is an empty text entry.</answer>" } } } } } } };
    return QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } })
        .toJson(QJsonDocument::Compact);
}

bool panelMapped()
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-tree") });
    tree.waitForFinished(10000);
    const QString text = QString::fromUtf8(tree.readAllStandardOutput());
    const auto match
        = QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"Ask Lumavert\"")).match(text);
    if (!match.hasMatch())
        return false;
    QProcess info;
    info.start(QStringLiteral("xwininfo"), { QStringLiteral("-id"), match.captured(1) });
    info.waitForFinished(10000);
    return QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("IsViewable"));
}

class AgentWholeTest : public WholeAppTest
{
};

// Right Control held with Shift pressed at once makes the session the voice agent's: the spoken
// request goes to the agent's model with a picture of the screen, the screen answer opens in the
// Ask panel, nothing is typed into the user's entry, and the request's record says so.
TEST_F(AgentWholeTest, TheAgentChordAndSpeechLeadToAnAnswerInTheAskPanel)
{
    answerWith(kRequest);
    m_server->enqueue(kAgentModel, FakeGeminiServer::Answer::json(200, screenAnswer()));
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    const qsizetype from = app->log().size();
    const QStringList before = m_home->sessionFolders();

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
    releaseTalkKey();

    ASSERT_TRUE(spinUntil([&] { return !m_server->requests(kAgentModel).isEmpty(); }, 30000))
        << app->log().mid(from).toStdString();
    const QByteArray body = m_server->requests(kAgentModel).first().body;
    EXPECT_TRUE(body.contains(kRequest.toUtf8()));
    // The screen goes with it as a picture.
    EXPECT_TRUE(body.contains("image/jpeg"));
    EXPECT_TRUE(spinUntil(&panelMapped, 20000)) << app->log().mid(from).toStdString();
    EXPECT_TRUE(fieldText().isEmpty()) << fieldText().toStdString();
    // Shown over the user's window, which keeps the focus.
    EXPECT_TRUE(m_field->isActive());

    std::optional<QString> folder;
    spinUntil(
        [&] {
            for (const QString& candidate : m_home->sessionFolders())
                if (!before.contains(candidate)
                    && QFile::exists(candidate + QStringLiteral("/agent.json")))
                    folder = candidate;
            return folder.has_value();
        },
        10000);
    ASSERT_TRUE(folder) << app->log().mid(from).toStdString();
    QFile record(*folder + QStringLiteral("/agent.json"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(record.readAll()).object();
    EXPECT_EQ(saved.value(QStringLiteral("kind")).toString(), QStringLiteral("answerScreen"));
    EXPECT_EQ(saved.value(QStringLiteral("after")).toString(),
        QStringLiteral("It is an empty text entry."));
    // The session ends as an answer: nothing was inserted.
    EXPECT_TRUE(waitForEnd(*app, from).has_value()) << app->log().mid(from).toStdString();
    // The panel's motion and the answer's reveal.
    spinUntil([] { return false; }, 1500);
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        runProgram(QStringLiteral("import"),
            { QStringLiteral("-window"), QStringLiteral("root"),
                shots + QStringLiteral("/agent-whole.png") });
    }
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
