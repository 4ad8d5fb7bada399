#include "core/foundation/Snippet.h"
#include "core/foundation/SnippetStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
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

// The agent's model answering `text`.
QByteArray modelAnswer(const QString& text)
{
    const QJsonObject candidate { { "finishReason", "STOP" },
        { "content",
            QJsonObject { { "parts", QJsonArray { QJsonObject { { "text", text } } } } } } };
    return QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } })
        .toJson(QJsonDocument::Compact);
}

QByteArray screenAnswer()
{
    return modelAnswer(
        QStringLiteral("<answer from=\"screen\">It is an empty text entry.</answer>"));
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

// The element of the application named `name` once one shows, as a screen reader finds it.
std::optional<AccessibleNode> shownNamed(AppAccessibleTree& tree, const QString& name)
{
    std::optional<AccessibleNode> found;
    spinUntil(
        [&] {
            for (const AccessibleNode& node : tree.walk())
                if (node.name == name && node.has(AppAccessibleTree::stateShowing)) {
                    found = node;
                    return true;
                }
            return false;
        },
        20000);
    return found;
}

// Everything the application shows, for a failure message.
std::string shownNames(AppAccessibleTree& tree)
{
    QStringList names;
    for (const AccessibleNode& node : tree.walk())
        if (!node.name.isEmpty())
            names << node.role + QStringLiteral(": ") + node.name;
    return names.join(QStringLiteral("\n")).toStdString();
}

class AgentWholeTest : public WholeAppTest
{
protected:
    void screenshot(const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        runProgram(QStringLiteral("import"),
            { QStringLiteral("-window"), QStringLiteral("root"), shots + QLatin1Char('/') + name });
    }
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

    ASSERT_TRUE(speakToTheAgent(*app));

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
    screenshot(QStringLiteral("agent-whole.png"));
    EXPECT_TRUE(app->quit());
}

// "Fill in this form" with the agent chord over a GTK form of a name, an e-mail, a card number
// and a password, with the user's name and an e-mail snippet stored: the model decides to fill
// and answers every field, yet only the name and the e-mail are typed; the prompt names neither
// the card nor the password, the pill says what was done, and its Undo clears both again.
TEST_F(AgentWholeTest, TheAgentFillsOnlyTheUsersOwnDetailsIntoAFormAndItsUndoClearsThem)
{
    m_home->set(QStringLiteral("userName"), QStringLiteral("Ada Lovelace"));
    const auto snippet
        = Snippet::make(QStringLiteral("my email"), QStringLiteral("ada@example.com")).toJson();
    ASSERT_TRUE(snippet);
    m_home->set(
        SnippetStore::key, QJsonDocument(QJsonArray { *snippet }).toJson(QJsonDocument::Compact));
    answerWith(QStringLiteral("Fill in this form with my details."));
    m_server->enqueue(
        kAgentModel, FakeGeminiServer::Answer::json(200, modelAnswer(QStringLiteral("<fill/>"))));
    m_server->enqueue(kAgentModel,
        FakeGeminiServer::Answer::json(200,
            modelAnswer(QStringLiteral("{\"1\": \"Ada Lovelace\", \"2\": \"ada@example.com\", "
                                       "\"3\": \"4111 1111 1111 1111\", \"4\": \"hunter2\"}"))));
    DesktopField form(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/gtk_form.py"), {});
    ASSERT_TRUE(form.isReady());
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    ASSERT_TRUE(activate(form));
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication());
    const qsizetype from = app->log().size();

    ASSERT_TRUE(speakToTheAgent(*app));
    ASSERT_TRUE(spinUntil([&] { return m_server->requests(kAgentModel).size() >= 2; }, 40000))
        << app->log().mid(from).toStdString();
    const QByteArray prompt = m_server->requests(kAgentModel).at(1).body;
    EXPECT_TRUE(prompt.contains("1: Name")) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains("2: E-mail"));
    EXPECT_FALSE(prompt.contains("Card number"));
    EXPECT_FALSE(prompt.contains("Password"));

    const auto notice = shownNamed(tree, QStringLiteral("Filled 2 of 4. Nothing's been sent."));
    ASSERT_TRUE(notice) << shownNames(tree) << "\n" << app->log().mid(from).toStdString();
    EXPECT_EQ(form.ask(QStringLiteral("text 1")), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(form.ask(QStringLiteral("text 2")), QStringLiteral("ada@example.com"));
    EXPECT_EQ(form.ask(QStringLiteral("text 3")), QString());
    EXPECT_EQ(form.ask(QStringLiteral("text 4")), QString());
    EXPECT_TRUE(form.isActive());
    screenshot(QStringLiteral("agent-form-filled.png"));

    const auto undo = shownNamed(tree, QStringLiteral("Undo"));
    ASSERT_TRUE(undo) << shownNames(tree);
    ASSERT_TRUE(tree.click(*undo)) << undo->describe().toStdString();
    EXPECT_TRUE(spinUntil(
        [&] {
            return form.ask(QStringLiteral("text 1")).isEmpty()
                && form.ask(QStringLiteral("text 2")).isEmpty();
        },
        20000))
        << form.ask(QStringLiteral("text 1")).toStdString() << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(form.isActive()) << "the click on the pill took the focus";
    EXPECT_TRUE(app->quit());
}

// "Tell Bob …" with the agent chord in a chat application: the agent opens Bob's chat and offers
// the message in the Ask panel; nothing is typed or sent in the chat until the user presses
// Send, which puts it into the chat's field and sends it there with the real Return key.
TEST_F(AgentWholeTest, AChatMessageIsOfferedInThePanelAndSentOnlyByTheUsersSend)
{
    m_home->set(QStringLiteral("goThereEnabled"), true);
    // The stand-in is named as the chat application by a desktop entry, as an installed one is.
    const QString applications = m_home->root() + QStringLiteral("/data/applications");
    QDir().mkpath(applications);
    QFile entry(applications + QStringLiteral("/org.telegram.desktop.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Telegram\nExec=true\n");
    entry.close();
    answerWith(QStringLiteral("Tell Bob see you at five on Telegram."));
    m_server->enqueue(kAgentModel,
        FakeGeminiServer::Answer::json(200,
            modelAnswer(
                QStringLiteral("<send_to app=\"Telegram\" to=\"Bob\">See you at five</send_to>"))));
    m_server->enqueue(kAgentModel,
        FakeGeminiServer::Answer::json(200, modelAnswer(QStringLiteral("See you at 5"))));
    DesktopField chat(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/chat_window.py"),
        { QStringLiteral("--app-id"), QStringLiteral("org.telegram.desktop") });
    ASSERT_TRUE(chat.isReady());
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    ASSERT_TRUE(activate(chat));
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication());
    const qsizetype from = app->log().size();

    ASSERT_TRUE(speakToTheAgent(*app));
    ASSERT_TRUE(spinUntil([&] { return m_server->requests(kAgentModel).size() >= 2; }, 40000))
        << app->log().mid(from).toStdString();
    // The rewrite read Bob's chat.
    EXPECT_TRUE(m_server->requests(kAgentModel).at(1).body.contains("Bob Stone"));
    const auto send = shownNamed(tree, QStringLiteral("Send"));
    ASSERT_TRUE(send) << shownNames(tree) << "\n" << app->log().mid(from).toStdString();
    EXPECT_EQ(chat.ask(QStringLiteral("title")), QStringLiteral("Bob Stone"));
    // Offered, not sent: the chat's field is untouched and no Return reached it.
    EXPECT_EQ(chat.ask(QStringLiteral("sent")), QString());
    EXPECT_EQ(chat.ask(QStringLiteral("compose")), QString());
    EXPECT_EQ(chat.ask(QStringLiteral("returns")), QStringLiteral("0"));
    EXPECT_TRUE(chat.isActive());
    screenshot(QStringLiteral("agent-chat-offered.png"));

    ASSERT_TRUE(tree.click(*send)) << send->describe().toStdString();
    EXPECT_TRUE(spinUntil(
        [&] {
            return chat.ask(QStringLiteral("sent")) == QStringLiteral("Bob Stone: See you at 5");
        },
        20000))
        << chat.ask(QStringLiteral("sent")).toStdString() << "\n"
        << shownNames(tree) << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_EQ(chat.ask(QStringLiteral("returns")), QStringLiteral("1"));
    EXPECT_EQ(chat.ask(QStringLiteral("compose")), QString());
    screenshot(QStringLiteral("agent-chat-sent.png"));
    EXPECT_TRUE(app->quit());
}

// A reply spoken in a chat window whose search field has the focus: the focus moves into the
// chat's message box, the ink arrow flies there, and the reply is typed into that box, never
// into the search field, and nothing is sent.
TEST_F(AgentWholeTest, AReplySpokenFromTheSearchFieldIsTypedIntoTheMessageBox)
{
    m_home->set(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
    answerWith(QStringLiteral("Reply that I'll be there at five."));
    m_server->enqueue(kAgentModel,
        FakeGeminiServer::Answer::json(
            200, modelAnswer(QStringLiteral("<write>I'll be there at 5.</write>"))));
    DesktopField chat(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/chat_window.py"), {});
    ASSERT_TRUE(chat.isReady());
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    ASSERT_TRUE(activate(chat));
    ASSERT_EQ(chat.ask(QStringLiteral("focus")), QStringLiteral("search"));
    const qsizetype from = app->log().size();

    ASSERT_TRUE(speakToTheAgent(*app));
    ASSERT_TRUE(spinUntil([&] { return !m_server->requests(kAgentModel).isEmpty(); }, 40000))
        << app->log().mid(from).toStdString();
    // The arrow's flight, for a person to look at.
    for (int shot = 0; shot < 6; ++shot)
        screenshot(QStringLiteral("agent-reply-arrow-%1.png").arg(shot));
    EXPECT_TRUE(spinUntil(
        [&] {
            return chat.ask(QStringLiteral("compose")) == QStringLiteral("I'll be there at 5.");
        },
        20000))
        << chat.ask(QStringLiteral("compose")).toStdString() << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_EQ(chat.ask(QStringLiteral("search")), QString());
    EXPECT_EQ(chat.ask(QStringLiteral("focus")), QStringLiteral("compose"));
    EXPECT_EQ(chat.ask(QStringLiteral("sent")), QString());
    EXPECT_EQ(chat.ask(QStringLiteral("returns")), QStringLiteral("0"));
    EXPECT_TRUE(app->log().indexOf(QStringLiteral("reply box: focused"), from) >= 0);
    EXPECT_TRUE(app->quit());
}

// In a GTK entry holding a draft, an earlier spoken edit of one word ("non" to "noon"), then
// "Make my draft friendlier" with the agent chord, the caret at the draft's end: the model names
// the draft, the agent selects it and the new one is typed over it; the pill's Undo then puts
// the old draft back in its place, never the word the earlier edit replaced.
TEST_F(AgentWholeTest, TheUndoOfAReplacedDraftPutsTheOldDraftBack)
{
    const QString typed = QStringLiteral("Hi Sam, lunch at non works. Ann");
    const QString draft = QStringLiteral("Hi Sam, lunch at noon works. Ann");
    const QString replaced = QStringLiteral("Hello Sam, lunch at noon works for me! Ann");
    answerWith(QStringLiteral("Make it noon."));
    m_server->enqueue(kAgentModel,
        FakeGeminiServer::Answer::json(200, modelAnswer(QStringLiteral("<edit>noon</edit>"))));
    answerWith(QStringLiteral("Make my draft friendlier."));
    m_server->enqueue(kAgentModel,
        FakeGeminiServer::Answer::json(200,
            modelAnswer(QStringLiteral("<replace from=\"Hi Sam\" to=\"Ann\">") + replaced
                + QStringLiteral("</replace>"))));
    ASSERT_EQ(m_field->ask(QStringLiteral("set %1 %2").arg(typed).arg(typed.size())),
        QStringLiteral("ok"));
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    ASSERT_TRUE(activate(*m_field));
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication());

    const qsizetype edit = app->log().size();
    const int at = int(typed.indexOf(QStringLiteral("non")));
    ASSERT_EQ(
        m_field->ask(QStringLiteral("select %1 %2").arg(at).arg(at + 3)), QStringLiteral("ok"));
    ASSERT_TRUE(speakToTheAgent(*app));
    ASSERT_TRUE(spinUntil([&] { return fieldText() == draft; }, 40000))
        << fieldText().toStdString() << "\n"
        << app->log().mid(edit).toStdString();
    ASSERT_TRUE(waitForEnd(*app, edit)) << app->log().mid(edit).toStdString();
    ASSERT_EQ(m_field->ask(QStringLiteral("set %1 %2").arg(draft).arg(draft.size())),
        QStringLiteral("ok"));

    const qsizetype from = app->log().size();
    ASSERT_TRUE(speakToTheAgent(*app));
    ASSERT_TRUE(spinUntil([&] { return fieldText() == replaced; }, 40000))
        << fieldText().toStdString() << "\n"
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(shownNamed(tree, QStringLiteral("Replaced your draft."))) << shownNames(
        tree) << "\n" << app->log().mid(from).toStdString();
    const auto undo = shownNamed(tree, QStringLiteral("Undo"));
    ASSERT_TRUE(undo) << shownNames(tree);
    ASSERT_TRUE(tree.click(*undo)) << undo->describe().toStdString();
    EXPECT_TRUE(spinUntil([&] { return fieldText() == draft; }, 20000))
        << fieldText().toStdString() << "\n"
        << shownNames(tree) << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_field->isActive()) << "the click on the pill took the focus";
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
