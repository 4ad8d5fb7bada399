#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/AskPanelSupport.h"
#include "tests/app/whole/RealAppTarget.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumavert::test {

void PrintTo(const RealApp& app, std::ostream* out)
{
    *out << app.name;
}

namespace {

const QString kFirst = QStringLiteral("Notes go here.");
const QString kSecond = QStringLiteral("Then more words follow.");

// What two dictations in a row leave in the application.
QString expectedAfterTwo(const RealApp& app)
{
    // A terminal's one-line text loses its final period; what follows stays on the line.
    if (app.reading == RealApp::Reading::terminalFile)
        return QStringLiteral("Notes go here then more words follow");
    return kFirst + u' ' + kSecond;
}

// The road a write took, from the application's log of it: "inserted" through accessibility,
// "pasted", both (the text went in twice) or neither.
std::string roadIn(const QString& log)
{
    const bool inserted = log.contains(QLatin1String("inserted via AX"))
        || log.contains(QLatin1String("writing tools: landed, inserted"));
    const bool pasted = log.contains(QLatin1String("Ctrl+V posted"))
        || log.contains(QLatin1String("writing tools: landed, pasted"));
    if (inserted && pasted)
        return "inserted and pasted";
    return inserted ? "inserted" : pasted ? "pasted" : "neither";
}

class RealAppsWholeTest : public WholeAppTest, public ::testing::WithParamInterface<RealApp>
{
protected:
    void SetUp() override
    {
        WholeAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_target = std::make_unique<RealAppTarget>(
            GetParam(), m_home->root() + QStringLiteral("/target"));
        if (!m_target->isInstalled())
            GTEST_SKIP() << GetParam().program << " is not installed";
        QString error;
        ASSERT_TRUE(m_target->start(error)) << GetParam().name << ": " << error.toStdString();
    }

    void TearDown() override
    {
        m_target.reset();
        WholeAppTest::TearDown();
    }

    std::unique_ptr<RealAppTarget> m_target;
};

// Two dictations in a row into each application: the application stays alive while Lumavert
// reads it, and the second text follows the first with its space, whichever road it took.
TEST_P(RealAppsWholeTest, TwoDictationsInARowLandSpacedAndTheApplicationLives)
{
    answerWith(kFirst);
    answerWith(kSecond);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    for (int dictation = 0; dictation < 2; ++dictation) {
        SCOPED_TRACE(dictation == 0 ? "first" : "second");
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app));
        const auto end = waitForEnd(*app, from);
        ASSERT_EQ(end, QStringLiteral("done(inserted)")) << app->log().mid(from).toStdString();
        EXPECT_EQ(roadIn(app->log().mid(from)), GetParam().road)
            << app->log().mid(from).toStdString();
        EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    }
    screenshot(QStringLiteral("real-app-") + QString::fromLatin1(GetParam().name));
    // Still alive a moment after the last read of its window.
    spinUntil([&] { return !m_target->isRunning(); }, 1000);
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    const QString expected = expectedAfterTwo(GetParam());
    EXPECT_EQ(m_target->landed(expected.size()).toStdString(), expected.toStdString())
        << app->log().toStdString();
}

// A dictation, then the Ask panel's answer put in with Insert: the answer lands as it was
// written, spaced from the dictation before it even where the field can't be read.
TEST_P(RealAppsWholeTest, AnAnswerInsertedAfterADictationIsSpacedAndKeptAsWritten)
{
    static const QStringList asked { QStringLiteral("Mousepad"), QStringLiteral("GnomeTextEditor"),
        QStringLiteral("KWrite"), QStringLiteral("Kate"), QStringLiteral("Geany"),
        QStringLiteral("QtWidgets"), QStringLiteral("Gtk4Entry"), QStringLiteral("FirefoxTextarea"),
        QStringLiteral("ChromiumContentEditable"), QStringLiteral("XTerm"),
        QStringLiteral("GnomeTerminal"), QStringLiteral("Konsole") };
    if (!asked.contains(QLatin1String(GetParam().name)))
        GTEST_SKIP() << "the dictation test covers this one";
    answerWith(kFirst);
    answerWith(QStringLiteral("When does the last train to Lyon leave tonight?"));
    m_server->enqueue("/v1beta/models/gemini-3.5-flash:generateContent",
        FakeGeminiServer::Answer::json(200, webAnswer()));
    m_home->set(QStringLiteral("shortcut.askAI"), QStringLiteral("Ctrl+Alt+A"));
    // With voice commands off the shortcut asks in the panel, not the voice agent.
    m_home->set(QStringLiteral("voiceCommands"), false);
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    auto app = launch();
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
        << app->log().mid(from).toStdString();

    from = app->log().size();
    ASSERT_TRUE(askAloud(*app));
    ASSERT_TRUE(
        spinUntil([&] { return mappedWindow(QStringLiteral("Ask Lumavert")).has_value(); }, 30000))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
            return !m_server->requests("/v1beta/models/gemini-3.5-flash:generateContent").isEmpty();
        },
        20000))
        << app->log().mid(from).toStdString();
    // A typed follow-up whose answer is text to write where the user was; the keys typed into
    // the panel reach no other application.
    m_server->enqueue("/v1beta/models/gemini-3.5-flash:generateContent",
        FakeGeminiServer::Answer::json(200, writtenAnswer()));
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication());
    const auto field = element(tree, QStringLiteral("Ask a follow-up…"));
    ASSERT_TRUE(field) << app->log().mid(from).toStdString();
    ASSERT_TRUE(tree.click(*field));
    spinUntil([] { return false; }, 500);
    run(QStringLiteral("xdotool"), { "type", "--delay", "20", "Make it a short note" });
    run(QStringLiteral("xdotool"), { "key", "Return" });
    const auto insert = element(tree, QStringLiteral("Insert"));
    ASSERT_TRUE(insert) << app->log().mid(from).toStdString();
    // The answer's reveal.
    spinUntil([] { return false; }, 1500);
    const qsizetype clicked = app->log().size();
    ASSERT_TRUE(tree.click(*insert));
    ASSERT_TRUE(spinUntil(
        [&] {
            const QString log = app->log();
            return log.indexOf(QStringLiteral("inserted via AX"), clicked) >= 0
                || log.indexOf(QStringLiteral("Ctrl+V posted"), clicked) >= 0;
        },
        20000))
        << app->log().mid(from).toStdString();
    // A paste is read a moment after it is posted.
    spinUntil([] { return false; }, 1000);
    EXPECT_EQ(roadIn(app->log().mid(clicked)), GetParam().road)
        << app->log().mid(clicked).toStdString();
    screenshot(QStringLiteral("real-app-ask-") + QString::fromLatin1(GetParam().name));
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    // A terminal's line lost the dictation's final period; the answer goes on as written.
    const QString expected
        = (GetParam().reading == RealApp::Reading::terminalFile ? QStringLiteral("Notes go here")
                                                                : kFirst)
        + QStringLiteral(" Last TGV at 21:59, in Lyon at 23:56.");
    EXPECT_EQ(m_target->landed(expected.size()).toStdString(), expected.toStdString())
        << app->log().mid(from).toStdString();
}

// A dictation selected whole and mended by a writing tool: Replace puts the tool's answer
// where the selection was. A terminal types a paste to its program, so there the answer is
// only offered to copy, and the line stays as it was.
TEST_P(RealAppsWholeTest, AWritingToolsResultReplacesTheSelection)
{
    answerWith(QStringLiteral("Say helo to all."));
    m_server->setResponder(
        [](const FakeGeminiServer::Request& request) -> std::optional<FakeGeminiServer::Answer> {
            if (!request.path.endsWith(":generateContent"))
                return std::nullopt;
            return FakeGeminiServer::Answer::json(
                200, generateAnswer(QStringLiteral("Say hello to all.")));
        });
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    auto app = launch();
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    const qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(m_target->selectAll());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication());
    ASSERT_TRUE(spinUntil(
        [&] {
            // A second press would put away a panel that came up late.
            if (tree.windows().contains(QStringLiteral("Writing tools")))
                return true;
            pressKeys(QStringLiteral("ctrl+alt+space"));
            return tree.waitForWindow(QStringLiteral("Writing tools"), 3000);
        },
        40000))
        << app->log().mid(from).toStdString();
    const auto tool = tree.waitForShown(QStringLiteral("Check Grammar"), 10000);
    ASSERT_TRUE(tool) << app->log().mid(from).toStdString();
    ASSERT_TRUE(tree.act(*tool));
    if (GetParam().reading == RealApp::Reading::terminalFile) {
        const auto copy = tree.waitForShown(QStringLiteral("Copy"), 20000);
        ASSERT_TRUE(copy) << app->log().mid(from).toStdString();
        EXPECT_FALSE(tree.waitForShown(QStringLiteral("Replace"), 0));
        ASSERT_TRUE(tree.act(*copy));
        QString copied;
        EXPECT_TRUE(spinUntil(
            [&] {
                copied = run(QStringLiteral("xclip"), { "-o", "-selection", "clipboard" });
                return copied == QStringLiteral("Say hello to all.");
            },
            10000))
            << copied.toStdString();
        EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
        // A terminal's one-line text loses its final period.
        EXPECT_EQ(m_target->landed(0).toStdString(), "Say helo to all");
        return;
    }
    const auto replace = tree.waitForShown(QStringLiteral("Replace"), 20000);
    ASSERT_TRUE(replace) << app->log().mid(from).toStdString();
    const qsizetype replaced = app->log().size();
    ASSERT_TRUE(tree.act(*replace));
    ASSERT_TRUE(app->waitForLog(QStringLiteral("writing tools: landed"), 20000, replaced))
        << app->log().mid(from).toStdString();
    EXPECT_EQ(roadIn(app->log().mid(replaced)), GetParam().road)
        << app->log().mid(replaced).toStdString();
    spinUntil([] { return false; }, 1000);
    screenshot(QStringLiteral("real-app-replace-") + QString::fromLatin1(GetParam().name));
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    const QString expected = QStringLiteral("Say hello to all.");
    EXPECT_EQ(m_target->landed(expected.size()).toStdString(), expected.toStdString())
        << app->log().mid(from).toStdString();
}

// A dictation selected whole and shortened by a spoken edit: the pill's Undo puts the dictation
// back as it was. A terminal's line is never replaced and Ctrl+Z there stops its program, so
// there the pill offers no Undo that could only fail.
TEST_P(RealAppsWholeTest, TheUndoOfASpokenEditPutsTheDictationBack)
{
    answerWith(kFirst);
    answerWith(QStringLiteral("Make it shorter."));
    m_server->enqueue("/v1beta/models/gemini-3.5-flash:generateContent",
        FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("<edit>Notes.</edit>"))));
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    auto app = launch();
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(m_target->selectAll());
    // The selection settles in the application's accessible text.
    spinUntil([] { return false; }, 1000);
    from = app->log().size();
    ASSERT_TRUE(speakToTheAgent(*app));
    ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
        << app->log().mid(from).toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication());
    if (GetParam().reading == RealApp::Reading::terminalFile) {
        EXPECT_FALSE(tree.waitForShown(QStringLiteral("Undo"), 5000));
        EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
        EXPECT_TRUE(m_target->landed(0).startsWith(QStringLiteral("Notes go here")))
            << app->log().mid(from).toStdString();
        return;
    }
    ASSERT_TRUE(tree.waitForShown(QStringLiteral("Changed."), 10000))
        << app->log().mid(from).toStdString();
    EXPECT_EQ(roadIn(app->log().mid(from)), GetParam().road) << app->log().mid(from).toStdString();
    const auto undo = tree.waitForShown(QStringLiteral("Undo"), 10000);
    ASSERT_TRUE(undo) << app->log().mid(from).toStdString();
    ASSERT_TRUE(tree.click(*undo));
    spinUntil([] { return false; }, 1000);
    screenshot(QStringLiteral("real-app-undo-") + QString::fromLatin1(GetParam().name));
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_EQ(m_target->landed(kFirst.size()).toStdString(), kFirst.toStdString())
        << app->log().mid(from).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Matrix, RealAppsWholeTest, ::testing::ValuesIn(realApps()),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumavert::test
