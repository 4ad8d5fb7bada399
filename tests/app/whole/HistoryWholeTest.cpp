#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

class HistoryWholeTest : public AccessibleWholeAppTest
{
protected:
    static QList<AccessibleNode> pasteButtons(AppAccessibleTree& tree, const QString& window)
    {
        QList<AccessibleNode> found;
        for (const AccessibleNode& node : tree.walk(window))
            if (node.role == u"push button" && node.name.startsWith(u"Paste into "))
                found.append(node);
        return found;
    }
};

// Two dictations into the GTK entry; the entry emptied; the History page searched for one of
// them, whose row pastes it back into the entry the person came from.
TEST_F(HistoryWholeTest, ADictationFoundBySearchIsPastedBackIntoTheEntry)
{
    const QString other = QStringLiteral("Nothing in these words matches the search.");
    answerWith(other);
    answerWith(kSpoken);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(activate(*m_field));
    for (const QString& expected : { other, kSpoken }) {
        ASSERT_EQ(m_field->ask(QStringLiteral("set  0")), QStringLiteral("ok"));
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app));
        ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
            << app->log().toStdString();
        ASSERT_TRUE(spinUntil([&] { return fieldText() == expected; }, 10000))
            << fieldText().toStdString();
    }
    ASSERT_EQ(m_field->ask(QStringLiteral("set  0")), QStringLiteral("ok"));

    LumavertProcess second(*m_home, { QStringLiteral("lumavertmac://history") });
    EXPECT_TRUE(spinUntil([&] { return !second.isRunning(); }, 20000));
    ASSERT_TRUE(spinUntil([&] { return tree.windows().size() == 1; }, 20000))
        << app->log().toStdString();
    const QString mainWindow = tree.windows().constFirst();
    ASSERT_TRUE(spinUntil([&] { return pasteButtons(tree, mainWindow).size() == 2; }, 20000))
        << pasteButtons(tree, mainWindow).size();

    // Typed as the keyboard would, into the field Ctrl+F focuses.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), { "key", "ctrl+f" }), 0);
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), { "type", "--delay", "30", "arrives" }), 0);
    ASSERT_TRUE(spinUntil([&] { return pasteButtons(tree, mainWindow).size() == 1; }, 20000))
        << pasteButtons(tree, mainWindow).size();
    const AccessibleNode paste = pasteButtons(tree, mainWindow).constFirst();
    ASSERT_TRUE(tree.act(paste)) << paste.describe().toStdString();
    EXPECT_TRUE(spinUntil([&] { return fieldText() == kSpoken; }, 15000))
        << fieldText().toStdString() << "\n"
        << app->log().toStdString();

    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

} // namespace
} // namespace lumavert::test
