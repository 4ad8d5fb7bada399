#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

QString activeWindowName()
{
    QProcess process;
    process.start(QStringLiteral("xdotool"),
        { QStringLiteral("getactivewindow"), QStringLiteral("getwindowname") });
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Through XTest, as the keyboard would.
bool press(const QString& keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("key"), keys }) == 0;
}

QStringList draftTexts(const QString& folder)
{
    QStringList texts;
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("*.json") }, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            texts << QJsonDocument::fromJson(file.readAll())
                         .object()
                         .value(QStringLiteral("text"))
                         .toString();
    }
    return texts;
}

using QuickDraftWholeTest = WholeAppTest;

TEST_F(QuickDraftWholeTest, TheShortcutOpensThePanelSpeechLandsInItAndCtrlEnterPastesBack)
{
    answerWith(kSpoken, 2);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    ASSERT_TRUE(activate(*m_field));
    const QString quickDraft = QStringLiteral("Quick draft");
    // The shortcut is bound once the controller has started.
    ASSERT_TRUE(spinUntil(
        [&] {
            if (activeWindowName() == quickDraft)
                return true;
            press(QStringLiteral("ctrl+alt+n"));
            return spinUntil([&] { return activeWindowName() == quickDraft; }, 3000);
        },
        40000))
        << app->log().toStdString();

    const qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    EXPECT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)")) << app->log().toStdString();
    const QString drafts = m_home->dataRoot() + QStringLiteral("/Drafts");
    EXPECT_TRUE(spinUntil([&] { return draftTexts(drafts).contains(kSpoken); }, 10000))
        << draftTexts(drafts).join(u'|').toStdString();
    EXPECT_TRUE(fieldText().isEmpty()); // the dictation went into the draft, not the entry

    ASSERT_TRUE(press(QStringLiteral("ctrl+Return")));
    EXPECT_TRUE(spinUntil([&] { return fieldText() == kSpoken; }, 15000))
        << fieldText().toStdString() << "\n"
        << app->log().toStdString();

    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

// Opens the quick draft with its shortcut; false when it never came to the front.
bool openQuickDraft()
{
    const QString quickDraft = QStringLiteral("Quick draft");
    // The shortcut is bound once the controller has started.
    return spinUntil(
        [&] {
            if (activeWindowName() == quickDraft)
                return true;
            press(QStringLiteral("ctrl+alt+n"));
            return spinUntil([&] { return activeWindowName() == quickDraft; }, 3000);
        },
        40000);
}

class DraftRelaunchWholeTest : public AccessibleWholeAppTest
{
};

// A draft typed into the quick draft and put away with Escape, the application quit and
// started again, and the draft opened from the drafts page: the panel holds every line typed,
// in both appearances.
TEST_F(DraftRelaunchWholeTest, ADraftPutAwayIsReopenedWithItsTextAfterARelaunch)
{
    for (const QString& mode : { QStringLiteral("light"), QStringLiteral("dark") }) {
        SCOPED_TRACE(mode.toStdString());
        m_home->set(QStringLiteral("appearanceMode"), mode);
        const QString title = QStringLiteral("Packing list ") + mode;
        const QString typed = title + QStringLiteral("\nTent, stove and the blue map");
        {
            auto app = launch();
            ASSERT_TRUE(activate(*m_field));
            ASSERT_TRUE(openQuickDraft()) << app->log().toStdString();
            // Line by line: xdotool types a newline as Linefeed, which no field takes.
            const auto type = [](const QString& text) {
                return runProgram(QStringLiteral("xdotool"),
                    { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
                        text });
            };
            ASSERT_TRUE(type(title));
            ASSERT_TRUE(press(QStringLiteral("Return")));
            ASSERT_TRUE(type(typed.section(u'\n', 1)));
            screenshot(QStringLiteral("quick-draft-typed-") + mode);
            ASSERT_TRUE(press(QStringLiteral("Escape")));
            EXPECT_TRUE(spinUntil([&] {
                return activeWindowName() != QStringLiteral("Quick draft");
            })) << "the panel stayed";
            EXPECT_TRUE(draftTexts(m_home->dataRoot() + QStringLiteral("/Drafts")).contains(typed));
            EXPECT_TRUE(app->quit());
            EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
        }

        auto app = launch();
        AppAccessibleTree tree(app->pid());
        ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
        ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://drafts")));
        const auto card = tree.waitForShown(title, 20000);
        ASSERT_TRUE(card) << app->log().toStdString();
        screenshot(QStringLiteral("drafts-page-") + mode);
        ASSERT_TRUE(tree.act(*card)) << card->describe().toStdString();
        ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Quick draft")));
        std::optional<QString> text;
        EXPECT_TRUE(spinUntil(
            [&] {
                for (const AccessibleNode& node : tree.walk(QStringLiteral("Quick draft")))
                    if (node.name == u"Draft")
                        text = tree.text(node);
                return text && !text->isEmpty();
            },
            10000));
        // Qt's text field reads its line breaks out as paragraph separators.
        EXPECT_EQ(text.value_or(QString()).replace(QChar(0x2029), u'\n').toStdString(),
            typed.toStdString());
        screenshot(QStringLiteral("quick-draft-reopened-") + mode);
        EXPECT_TRUE(app->quit());
    }
}

} // namespace
} // namespace lumavert::test
