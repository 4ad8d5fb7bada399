#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

constexpr int kStateSelected = 23;

// What a keyboard or screen-reader user must be able to reach and work.
const QSet<QString> kControls = { QStringLiteral("push button"), QStringLiteral("toggle button"),
    QStringLiteral("page tab"), QStringLiteral("check box"), QStringLiteral("radio button"),
    QStringLiteral("combo box"), QStringLiteral("link"), QStringLiteral("menu item") };
const QSet<QString> kPressActions
    = { QStringLiteral("Press"), QStringLiteral("Toggle"), QStringLiteral("ShowMenu") };

class AccessibleWholeTest : public AccessibleWholeAppTest
{
protected:
    // A second launch hands its arguments to the running one and ends.
    void launchAgain(const QStringList& arguments)
    {
        LumavertProcess second(*m_home, arguments);
        EXPECT_TRUE(spinUntil([&] { return !second.isRunning(); }, 20000));
    }
    // Every enabled control is named, can be pressed and takes the keyboard focus.
    static void expectOperable(const QList<AccessibleNode>& nodes)
    {
        for (const AccessibleNode& node : nodes) {
            if (!kControls.contains(node.role) || !node.has(AppAccessibleTree::stateSensitive))
                continue;
            SCOPED_TRACE(node.describe().toStdString());
            EXPECT_FALSE(node.name.trimmed().isEmpty());
            const bool pressable = std::any_of(node.actions.begin(), node.actions.end(),
                [](const QString& action) { return kPressActions.contains(action); });
            EXPECT_TRUE(pressable);
            EXPECT_TRUE(node.has(AppAccessibleTree::stateFocusable));
        }
    }
    static int countControls(const QList<AccessibleNode>& nodes)
    {
        return int(std::count_if(nodes.begin(), nodes.end(),
            [](const AccessibleNode& node) { return kControls.contains(node.role); }));
    }
};

// The main window and every tab of the settings window, as a screen reader walks them: each
// button and tab has a name, a press action and the keyboard focus; each tab opens when pressed.
TEST_F(AccessibleWholeTest, EveryButtonAndTabOfTheWindowsIsNamedAndPressable)
{
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.isConnected());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();

    launchAgain({});
    ASSERT_TRUE(spinUntil([&] { return tree.windows().size() == 1; }, 20000))
        << app->log().toStdString();
    const QString mainWindow = tree.windows().constFirst();
    const QList<AccessibleNode> main = tree.walk(mainWindow);
    EXPECT_GT(countControls(main), 5) << "the main window shows hardly any control";
    {
        SCOPED_TRACE("main window");
        expectOperable(main);
    }
    // Its menus, opened as a screen reader opens them.
    for (const AccessibleNode& node : main) {
        if (node.name != u"Theme")
            continue;
        SCOPED_TRACE("theme menu");
        ASSERT_TRUE(tree.act(node)) << node.describe().toStdString();
        QList<AccessibleNode> items;
        ASSERT_TRUE(spinUntil(
            [&] {
                items.clear();
                for (const AccessibleNode& shown : tree.walk(mainWindow))
                    if (shown.role == u"menu item")
                        items.append(shown);
                return items.size() >= 3;
            },
            10000));
        expectOperable(items);
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), { "key", "Escape" }), 0);
    }

    launchAgain({ QStringLiteral("lumavertmac://settings") });
    ASSERT_TRUE(spinUntil([&] { return tree.windows().size() == 2; }, 20000))
        << app->log().toStdString();
    QString settingsWindow;
    for (const QString& title : tree.windows())
        if (title != mainWindow)
            settingsWindow = title;
    QList<AccessibleNode> tabs;
    for (const AccessibleNode& node : tree.walk(settingsWindow))
        if (node.role == u"page tab")
            tabs.append(node);
    ASSERT_GE(tabs.size(), 5);
    for (const AccessibleNode& tab : tabs) {
        SCOPED_TRACE(tab.name.toStdString());
        ASSERT_TRUE(tree.act(tab)) << tab.describe().toStdString();
        EXPECT_TRUE(spinUntil(
            [&] {
                for (const AccessibleNode& node : tree.walk())
                    if (node.role == u"page tab" && node.name == tab.name)
                        return node.has(kStateSelected);
                return false;
            },
            10000));
        expectOperable(tree.walk());
    }
    EXPECT_TRUE(app->isRunning());
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
