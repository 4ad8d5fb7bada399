#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/AskPanelSupport.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// Run in each appearance, and with and without a compositor: without one the window is the
// card's size, with one it has a clear margin around the card for its shadow.
struct Desktop
{
    const char* appearance;
    bool composited;
};

class AskWholeTest : public WholeAppTest, public ::testing::WithParamInterface<Desktop>
{
protected:
    void TearDown() override
    {
        if (m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            m_compositor.waitForFinished(5000);
        }
        WholeAppTest::TearDown();
    }
    QProcess m_compositor;
};

const QString kQuestion = QStringLiteral("When does the last train to Lyon leave tonight?");

QString activeWindow()
{
    return QStringLiteral("0x%1").arg(
        run(QStringLiteral("xdotool"), { "getactivewindow" }).trimmed().toULongLong(), 0, 16);
}

int windowWidth(const QString& id)
{
    const QString info = run(QStringLiteral("xwininfo"), { "-id", id });
    const auto match = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

void pressShortcut()
{
    run(QStringLiteral("xdotool"), { "key", "--clearmodifiers", "ctrl+alt+a" });
}

// The "askAI" shortcut starts a spoken question; the panel opens over the user's window without
// taking the focus, shows the answer from the web with its sources, and Escape (claimed while
// it is up) closes it.
TEST_P(AskWholeTest, ASpokenQuestionOpensThePanelWithItsAnswerWithoutTakingTheFocus)
{
    const QString appearance = QString::fromLatin1(GetParam().appearance)
        + (GetParam().composited ? QStringLiteral("-composited") : QString());
    m_home->set(QStringLiteral("appearanceMode"), QString::fromLatin1(GetParam().appearance));
    if (GetParam().composited) {
        m_compositor.start(QStringLiteral("xcompmgr"), {});
        ASSERT_TRUE(m_compositor.waitForStarted());
        spinUntil([] { return false; }, 500);
    }
    answerWith(kQuestion);
    m_server->enqueue("/v1beta/models/gemini-3.5-flash:generateContent",
        FakeGeminiServer::Answer::json(200, webAnswer()));
    m_home->set(QStringLiteral("shortcut.askAI"), QStringLiteral("Ctrl+Alt+A"));
    // With voice commands off the shortcut asks in the panel, not the voice agent.
    m_home->set(QStringLiteral("voiceCommands"), false);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    const qsizetype from = app->log().size();
    pressShortcut();
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 20000, from))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    spinUntil([] { return false; }, 400);
    pressShortcut();

    std::optional<QString> panel;
    ASSERT_TRUE(spinUntil(
        [&] {
            panel = mappedWindow(QStringLiteral("Ask Lumavert"));
            return panel.has_value();
        },
        30000))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
            return !m_server->requests("/v1beta/models/gemini-3.5-flash:generateContent").isEmpty();
        },
        20000))
        << app->log().mid(from).toStdString();
    // The answer's motion and reveal.
    spinUntil([] { return false; }, 1500);
    const auto asked = m_server->requests("/v1beta/models/gemini-3.5-flash:generateContent");
    EXPECT_TRUE(asked.first().body.contains(kQuestion.toUtf8()));

    EXPECT_EQ(windowWidth(*panel), GetParam().composited ? 648 : 560);
    // Shown over the user's window, which keeps the focus.
    EXPECT_TRUE(m_field->isActive());
    const QString state = run(QStringLiteral("xprop"), { "-id", *panel, "_NET_WM_STATE" });
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
    // On every desktop.
    const QString desktop = run(QStringLiteral("xprop"), { "-id", *panel, "_NET_WM_DESKTOP" });
    EXPECT_TRUE(desktop.contains(QStringLiteral("4294967295"))) << desktop.toStdString();
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        run(QStringLiteral("import"),
            { "-window", "root",
                shots + QStringLiteral("/ask-whole-") + appearance + QStringLiteral(".png") });
    }

    // A click in the follow-up field gives the panel the keyboard; a typed question is asked.
    m_server->enqueue("/v1beta/models/gemini-3.5-flash:generateContent",
        FakeGeminiServer::Answer::json(200, writtenAnswer()));
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication());
    const auto field = element(tree, QStringLiteral("Ask a follow-up…"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(tree.click(*field));
    EXPECT_TRUE(spinUntil([&] { return activeWindow() == *panel; }, 5000))
        << activeWindow().toStdString();
    run(QStringLiteral("xdotool"), { "type", "--delay", "20", "Make it a short note" });
    run(QStringLiteral("xdotool"), { "key", "Return" });
    ASSERT_TRUE(spinUntil(
        [&] {
            return m_server->requests("/v1beta/models/gemini-3.5-flash:generateContent").size()
                == 2;
        },
        20000))
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_server->requests("/v1beta/models/gemini-3.5-flash:generateContent")
                    .last()
                    .body.contains("Make it a short note"));

    // Insert puts the paste-ready answer into the user's entry, and the panel comes back.
    const auto insert = element(tree, QStringLiteral("Insert"));
    ASSERT_TRUE(insert) << app->log().mid(from).toStdString();
    spinUntil([] { return false; }, 800);
    ASSERT_TRUE(tree.click(*insert));
    EXPECT_TRUE(spinUntil(
        [&] { return fieldText() == QStringLiteral("Last TGV at 21:59, in Lyon at 23:56."); },
        10000))
        << fieldText().toStdString() << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(
        spinUntil([&] { return mappedWindow(QStringLiteral("Ask Lumavert")).has_value(); }, 5000));
    if (!shots.isEmpty())
        run(QStringLiteral("import"),
            { "-window", "root",
                shots + QStringLiteral("/ask-whole-inserted-") + appearance
                    + QStringLiteral(".png") });

    // Escape belongs to the panel while it is up: it closes it, and the field keeps the focus.
    run(QStringLiteral("xdotool"), { "key", "Escape" });
    EXPECT_TRUE(spinUntil([&] { return !mappedWindow(QStringLiteral("Ask Lumavert")); }, 5000))
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_field->isActive());
    EXPECT_TRUE(app->quit());
}

INSTANTIATE_TEST_SUITE_P(Desktops, AskWholeTest,
    ::testing::Values(Desktop { "light", false }, Desktop { "dark", false },
        Desktop { "light", true }, Desktop { "dark", true }),
    [](const auto& info) {
        return std::string(info.param.appearance)
            + (info.param.composited ? "_composited" : "_bare");
    });

} // namespace
} // namespace lumavert::test
