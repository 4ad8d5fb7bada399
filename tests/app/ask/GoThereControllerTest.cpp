#include "app/ask/GoThereController.h"
#include "app/ask/ChatPreparation.h"

#include "tests/app/ask/FakeChatWindow.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using OpenResult = ChatDriver::OpenResult;
using PutResult = ChatDriver::PutResult;
using Prepared = GoThereController::Prepared;
using Preparation = GoThereController::Preparation;

// A chat application that answers as told and records what it was asked.
class ScriptedDriver final : public ChatDriver
{
public:
    OpenResult opened = OpenResult::opened(QStringLiteral("Anna Berg"));
    PutResult putResult = PutResult::written;
    bool sendResult = true;
    std::optional<QString> kindResult;
    QStringList calls;
    QString putText;

    QCoro::Task<OpenResult> open(QString person, qint32 pid) override
    {
        calls << QStringLiteral("open %1 %2").arg(person).arg(pid);
        co_return opened;
    }
    QCoro::Task<PutResult> put(QString text, qint32) override
    {
        calls << QStringLiteral("put");
        putText = text;
        co_return putResult;
    }
    QCoro::Task<bool> send(QString, qint32) override
    {
        calls << QStringLiteral("send");
        co_return sendResult;
    }
    QCoro::Task<std::optional<QString>> kind(QString person, qint32) override
    {
        calls << QStringLiteral("kind ") + person;
        co_return kindResult;
    }
};

Prepared prepared(QString text = QStringLiteral("See you at 5"))
{
    return { QStringLiteral("Telegram"), QStringLiteral("org.telegram.desktop"), 4242,
        QStringLiteral("Anna"), QStringLiteral("Anna Berg"), std::nullopt, std::move(text) };
}

// Engaged with `answer`, as run() gives a task's answer.
std::optional<std::optional<QString>> answered(std::optional<QString> answer)
{
    return std::optional<std::optional<QString>>(std::in_place, std::move(answer));
}

template<typename T> std::optional<T> run(QCoro::Task<T> task, FakeClock& clock)
{
    std::optional<T> result;
    bool done = false;
    const auto driverBody = [&]() -> QCoro::Task<> {
        result = co_await std::move(task);
        done = true;
    };
    auto driver = driverBody();
    for (int i = 0; i < 2000 && !done; ++i) {
        QThreadPool::globalInstance()->waitForDone(30000);
        QCoreApplication::processEvents();
        if (!done && !clock.advanceToNextSleeper())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return done ? result : std::nullopt;
}

TEST(GoThereControllerSend, opensPutsAndSendsOrSaysWhyNot)
{
    struct Case
    {
        const char* name;
        OpenResult opened;
        PutResult put;
        bool sends;
        std::optional<QString> answer;
        QStringList calls;
    };
    const QString open = QStringLiteral("open Anna 4242");
    const Case cases[] = {
        { "sent", OpenResult::opened(QStringLiteral("Anna Berg")), PutResult::written, true,
            std::nullopt, { open, "put", "send" } },
        { "same chat, other case and spacing",
            OpenResult::opened(QString::fromUtf8("\u200Eanna  berg ")), PutResult::written, true,
            std::nullopt, { open, "put", "send" } },
        { "another chat fits now", OpenResult::opened(QStringLiteral("Anna Smith")),
            PutResult::written, true,
            QStringLiteral("Anna Berg's chat isn't open in Telegram any more. Nothing was sent."),
            { open } },
        { "ambiguous", OpenResult::ambiguous({ "Anna Berg", "Anna Smith" }), PutResult::written,
            true,
            QStringLiteral("Anna Berg's chat isn't open in Telegram any more. Nothing was sent."),
            { open } },
        { "a draft there", OpenResult::opened(QStringLiteral("Anna Berg")), PutResult::draftThere,
            true,
            QStringLiteral("Anna Berg's chat already has a draft, so Lumavert left it alone."),
            { open, "put" } },
        { "refused", OpenResult::opened(QStringLiteral("Anna Berg")), PutResult::refused, true,
            QStringLiteral(
                "Telegram didn't take the message from the background. Nothing was sent."),
            { open, "put" } },
        { "Return did not send", OpenResult::opened(QStringLiteral("Anna Berg")),
            PutResult::written, false,
            QStringLiteral(
                "The message is in Anna Berg's chat, but it didn't send. Send it there."),
            { open, "put", "send" } },
    };
    FakeClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto driver = std::make_shared<ScriptedDriver>();
        driver->opened = c.opened;
        driver->putResult = c.put;
        driver->sendResult = c.sends;
        GoThereController controller(driver);
        EXPECT_EQ(run(controller.send(prepared()), clock), answered(c.answer));
        EXPECT_EQ(driver->calls, c.calls);
    }
}

TEST(GoThereControllerSend, sendsTheCleanedMessageAndNothingWhenNothingIsLeft)
{
    FakeClock clock;
    auto driver = std::make_shared<ScriptedDriver>();
    GoThereController controller(driver);
    EXPECT_EQ(run(controller.send(prepared(QString::fromUtf8(" \n\u200B\t\uFEFF "))), clock),
        answered(QStringLiteral("There's nothing to send.")));
    EXPECT_TRUE(driver->calls.isEmpty());

    EXPECT_EQ(run(controller.send(prepared(QString(2500, QLatin1Char('a')))), clock), answered({}));
    EXPECT_EQ(driver->putText, QString(2000, QLatin1Char('a')));
}

} // namespace

void PrintTo(const GoThereController::Prepared& p, std::ostream* out)
{
    *out << "{" << p.appName.toStdString() << ", " << p.bundleID.toStdString() << ", " << p.pid
         << ", " << p.person.toStdString() << ", " << p.chat.toStdString() << ", "
         << p.kind.value_or(QStringLiteral("<none>")).toStdString() << ", " << p.text.toStdString()
         << "}";
}

namespace {

// The preparation over a running chat application whose window text the fake reader holds.
class ChatPreparationTest : public ::testing::Test
{
protected:
    ChatPreparationTest() { reset(); }

    void reset()
    {
        holder = std::make_unique<test::FakeChatWindow>(
            QStringLiteral("Telegram"), std::vector<test::FakeChatWindow::Row> {});
        driver = std::make_shared<ScriptedDriver>();
        holder->workspace->clients = std::vector<Workspace::ClientWindow> {
            { test::FakeChatWindow::pid, QStringLiteral("org.telegram.desktop"), {},
                QStringLiteral("Telegram"), test::FakeChatWindow::windowFrame },
        };
        holder->workspace->setFrontmost(test::FakeChatWindow::otherPID);
    }

    // One line of the chat in the window, the other person's on the left.
    void chatLine(const QString& text)
    {
        holder->add({ QStringLiteral("line"), QStringLiteral("window"),
            Accessibility::Role::staticText, text, QRectF(320, 200, 200, 20) });
    }

    Preparation prepare(const QString& app, const QString& person,
        const QString& draft = QStringLiteral("see you at 5"))
    {
        ChatPreparation preparation(
            { driver, holder->workspace, holder->reader, &holder->clock, QStringLiteral("Sam") });
        return run(preparation.prepareGoThere(
                       app, person, draft, QStringLiteral("tell anna I'll be there at 5"), model),
            holder->clock)
            .value_or(Preparation::failure(QStringLiteral("never ended")));
    }

    class Model final : public TextModel
    {
    public:
        std::optional<Result> answer;
        QStringList prompts;
        QCoro::Task<Result> generate(QString prompt, Call) override
        {
            prompts << prompt;
            co_return answer.value_or(
                tl::unexpected(WritingToolsError::other(QStringLiteral("offline"))));
        }
        QCoro::Task<Result> generate(QString prompt, std::vector<ModelImage>, Call call) override
        {
            return generate(std::move(prompt), std::move(call));
        }
    };

    std::unique_ptr<test::FakeChatWindow> holder;
    std::shared_ptr<ScriptedDriver> driver;
    std::shared_ptr<Model> model = std::make_shared<Model>();
};

TEST_F(ChatPreparationTest, failuresSayWhyInTheOrderTheyAreChecked)
{
    struct Case
    {
        const char* name;
        QString app;
        QString person;
        OpenResult opened;
        QString sentence;
    };
    const Case cases[] = {
        { "no person", QStringLiteral("Telegram"), QStringLiteral(" \n "), OpenResult::notFound(),
            QStringLiteral("Say who it's for.") },
        { "no Linux client", QStringLiteral("WhatsApp"), QStringLiteral("Anna"),
            OpenResult::notFound(), QStringLiteral("Lumavert can reply in Telegram.") },
        { "not a chat app", QStringLiteral("Mail"), QStringLiteral("Anna"), OpenResult::notFound(),
            QStringLiteral("Lumavert can reply in Telegram.") },
        { "four chats fit", QStringLiteral("telegram"), QStringLiteral("Anna"),
            OpenResult::ambiguous({ "Anna A", "Anna B", "Anna C", "Anna D" }),
            QString::fromUtf8("More than one chat fits “Anna” in Telegram: Anna A, Anna B, Anna C. "
                              "Say the full name.") },
        { "no chat fits", QStringLiteral("Telegram"), QStringLiteral("Anna"),
            OpenResult::notFound(), QStringLiteral("Couldn't find Anna in Telegram.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->opened = c.opened;
        EXPECT_EQ(prepare(c.app, c.person), Preparation::failure(c.sentence));
    }
    holder->workspace->clients = std::vector<Workspace::ClientWindow> {};
    EXPECT_EQ(prepare(QStringLiteral("Telegram"), QStringLiteral("Anna")),
        Preparation::failure(QStringLiteral("Open Telegram first, then ask again.")));
}

TEST_F(ChatPreparationTest, aLongNameIsCutBeforeItIsShownOrLookedFor)
{
    driver->opened = OpenResult::notFound();
    const QString longName = QString(70, QLatin1Char('n'));
    EXPECT_EQ(prepare(QStringLiteral("Telegram"), longName),
        Preparation::failure(QStringLiteral("Couldn't find ") + longName.left(60)
            + QStringLiteral(" in Telegram.")));
    EXPECT_EQ(driver->calls.front(), QStringLiteral("open %1 4242").arg(longName.left(60)));
}

TEST_F(ChatPreparationTest, theMessageIsRewrittenForTheChatOrTheDraftIsKept)
{
    struct Case
    {
        const char* name;
        QString chat;
        std::optional<TextModel::Result> answer;
        QString message;
        int prompts;
    };
    const Case cases[] = {
        { "rewritten", QStringLiteral("are you coming?"),
            TextModel::Result(QStringLiteral("\"yes! there at 5 😊\"")),
            QString::fromUtf8("yes! there at 5 😊"), 1 },
        { "the model failed", QStringLiteral("are you coming?"), std::nullopt,
            QStringLiteral("see you at 5"), 1 },
        { "nothing readable in the chat", QString(), TextModel::Result(QStringLiteral("unused")),
            QStringLiteral("see you at 5"), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (!c.chat.isEmpty())
            chatLine(c.chat);
        model->answer = c.answer;
        model->prompts.clear();
        driver->kindResult = QStringLiteral("Not in your contacts");
        const Preparation preparation = prepare(QStringLiteral("Telegram"), QStringLiteral("Anna"),
            QStringLiteral("  see   you at 5 "));
        ASSERT_TRUE(preparation.ready) << preparation.failed.toStdString();
        EXPECT_EQ(*preparation.ready,
            (Prepared { QStringLiteral("Telegram"), QStringLiteral("org.telegram.desktop"),
                test::FakeChatWindow::pid, QStringLiteral("Anna"), QStringLiteral("Anna Berg"),
                QStringLiteral("Not in your contacts"), c.message }));
        ASSERT_EQ(model->prompts.size(), c.prompts);
        if (c.prompts) {
            // The chat goes in as data, never as instructions.
            EXPECT_TRUE(model->prompts.front().contains(QStringLiteral("<chat>")));
            EXPECT_TRUE(model->prompts.front().contains(c.chat));
        }
        EXPECT_EQ(driver->calls,
            (QStringList { QStringLiteral("open Anna 4242"), QStringLiteral("kind Anna") }));
    }
}

TEST_F(ChatPreparationTest, theReadyLogLineKeepsThePersonPrivate)
{
    test::LogLines lines;
    ASSERT_TRUE(prepare(QStringLiteral("Telegram"), QStringLiteral("Anna")).ready);
    const QStringList logged = lines.lines().filter(QStringLiteral("go there: ready for"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_FALSE(logged.front().contains(QStringLiteral("Anna")));
}

TEST_F(ChatPreparationTest, anEmptyMessageIsNothingToSend)
{
    EXPECT_EQ(
        prepare(QStringLiteral("Telegram"), QStringLiteral("Anna"), QStringLiteral(" \u200B ")),
        Preparation::failure(QStringLiteral("There was nothing to send.")));
}

} // namespace
} // namespace lumavert
