#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QProcess>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

class ThemeWholeTest : public AccessibleWholeAppTest
{
protected:
    void launchAgain(const QStringList& arguments)
    {
        LumavertProcess second(*m_home, arguments);
        EXPECT_TRUE(spinUntil([&] { return !second.isRunning(); }, 20000));
    }
    // A click of the pointer in the middle of the element, as the user makes it.
    static bool click(AppAccessibleTree& tree, const AccessibleNode& node)
    {
        const auto box = tree.extents(node);
        if (!box || box->isEmpty())
            return false;
        const QPoint centre = box->center().toPoint();
        return QProcess::execute(QStringLiteral("xdotool"),
                   { QStringLiteral("mousemove"), QString::number(centre.x()),
                       QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1") })
            == 0;
    }
    // Turns the mouse wheel over the settings page, from its top down, until `node` is in view.
    static bool scrollIntoView(
        AppAccessibleTree& tree, const std::function<std::optional<AccessibleNode>()>& node)
    {
        // The theme rebuilds the window after each choice: the tab bar is looked up afresh.
        std::optional<QRectF> box;
        spinUntil(
            [&] {
                for (const AccessibleNode& tab : tree.walk())
                    if (tab.role == u"page tab" && tab.name == u"General")
                        box = tree.extents(tab);
                return box.has_value();
            },
            10000);
        if (!box)
            return false;
        const QPoint over(int(box->center().x()), int(box->bottom()) + 200);
        const auto wheel = [&](const char* button, int turns) {
            QProcess::execute(QStringLiteral("xdotool"),
                { QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y()),
                    QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(turns),
                    QString::fromLatin1(button) });
        };
        // From the top of the page down.
        wheel("4", 30);
        spinUntil([] { return false; }, 300);
        // Two more turns once it shows, so that the window's edge does not cut it.
        int more = 2;
        for (int turn = 0; turn < 40; ++turn) {
            const auto found = node();
            if (found && found->has(AppAccessibleTree::stateShowing) && more-- == 0)
                return true;
            QProcess::execute(QStringLiteral("xdotool"),
                { QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y()),
                    QStringLiteral("click"), QStringLiteral("5") });
            spinUntil([] { return false; }, 150);
        }
        return false;
    }
    // The first shown element whose name matches, of one of `roles`.
    static std::optional<AccessibleNode> findNamed(
        AppAccessibleTree& tree, const QRegularExpression& name, const QStringList& roles = {})
    {
        for (const AccessibleNode& node : tree.walk())
            if ((roles.isEmpty() || roles.contains(node.role)) && name.match(node.name).hasMatch())
                return node;
        return std::nullopt;
    }
    // What the tree shows, for a failure message.
    static std::string shown(AppAccessibleTree& tree)
    {
        QStringList lines;
        for (const AccessibleNode& node : tree.walk())
            lines.append(node.describe());
        return lines.join(u'\n').toStdString();
    }
    static QRegularExpression exactly(const QString& text)
    {
        return QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(text)));
    }
    // The stored value reaches `expected` while the application keeps running.
    ::testing::AssertionResult lands(
        LumavertProcess& app, const QString& key, const QString& expected)
    {
        const bool stored = spinUntil(
            [&] { return !app.isRunning() || m_home->setting(key) == expected; }, 15000);
        // A crash a moment after the change shows here.
        spinUntil([] { return false; }, 500);
        if (!app.isRunning())
            return ::testing::AssertionFailure() << "the application ended:\n"
                                                 << app.log().right(4000).toStdString();
        if (!stored)
            return ::testing::AssertionFailure()
                << key.toStdString() << " is "
                << m_home->setting(key).value_or("none").toStdString();
        return ::testing::AssertionSuccess();
    }
};

struct Mode
{
    const char* raw;
    const char* title;
};
const Mode kModes[] = { { "dark", "Dark" }, { "light", "Light" }, { "system", "System default" },
    { "dark", "Dark" } };

// Every theme choice, made from every place that offers one, on the running application: the
// settings' light-and-dark picker by pointer, the colour swatches and bar styles, and the main
// window's theme menu. The application keeps running and keeps the choice.
TEST_F(ThemeWholeTest, EveryThemeChoiceFromEveryPlaceKeepsTheApplicationRunning)
{
    auto app = launch();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    launchAgain({ QStringLiteral("lumavertmac://settings") });
    ASSERT_TRUE(spinUntil([&] { return tree.windows().size() == 1; }, 20000));

    const QStringList listRoles
        = { QStringLiteral("list item"), QStringLiteral("menu item"), QStringLiteral("push button"),
              QStringLiteral("check box"), QStringLiteral("radio button") };
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(std::string("settings picker: ") + mode.title);
        ASSERT_TRUE(scrollIntoView(tree, [&] {
            return findNamed(
                tree, exactly(QStringLiteral("Dark theme")), { QStringLiteral("combo box") });
        })) << shown(tree);
        const auto picker = findNamed(
            tree, exactly(QStringLiteral("Dark theme")), { QStringLiteral("combo box") });
        ASSERT_TRUE(picker);
        ASSERT_TRUE(click(tree, *picker));
        std::optional<AccessibleNode> choice;
        ASSERT_TRUE(spinUntil(
            [&] {
                return (
                    choice = findNamed(tree, exactly(QString::fromLatin1(mode.title)), listRoles))
                    .has_value();
            },
            10000))
            << "the picker's list never opened:\n"
            << shown(tree);
        ASSERT_TRUE(click(tree, *choice));
        ASSERT_TRUE(lands(*app, QStringLiteral("appearanceMode"), QString::fromLatin1(mode.raw)));
    }

    const QRegularExpression swatch(QStringLiteral("^(\\w+) colou?r$"));
    ASSERT_TRUE(scrollIntoView(tree, [&] { return findNamed(tree, swatch); }));
    QStringList palettes;
    for (const AccessibleNode& node : tree.walk())
        if (node.role == u"push button" && swatch.match(node.name).hasMatch())
            palettes.append(node.name);
    ASSERT_EQ(palettes.size(), 10);
    for (const QString& name : palettes) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(scrollIntoView(tree, [&] { return findNamed(tree, exactly(name)); }));
        const auto node = findNamed(tree, exactly(name));
        ASSERT_TRUE(node);
        ASSERT_TRUE(click(tree, *node));
        ASSERT_TRUE(
            lands(*app, QStringLiteral("themePalette"), swatch.match(name).captured(1).toLower()));
    }

    for (const char* style : { "color", "quiet", "soft" }) {
        SCOPED_TRACE(style);
        const QRegularExpression tile(
            QStringLiteral("^Lumavert bar style %1$").arg(QLatin1String(style)),
            QRegularExpression::CaseInsensitiveOption);
        ASSERT_TRUE(scrollIntoView(tree, [&] { return findNamed(tree, tile); }));
        const auto node = findNamed(tree, tile);
        ASSERT_TRUE(node);
        ASSERT_TRUE(click(tree, *node));
        ASSERT_TRUE(lands(*app, QStringLiteral("pillStyle"), QString::fromLatin1(style)));
    }

    launchAgain({});
    ASSERT_TRUE(spinUntil([&] { return tree.windows().size() == 2; }, 20000));
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(std::string("theme menu: ") + mode.title);
        std::optional<AccessibleNode> menu;
        ASSERT_TRUE(spinUntil(
            [&] { return (menu = findNamed(tree, exactly(QStringLiteral("Theme")))).has_value(); },
            10000));
        ASSERT_TRUE(tree.act(*menu)) << menu->describe().toStdString();
        std::optional<AccessibleNode> item;
        ASSERT_TRUE(spinUntil(
            [&] {
                return (item = findNamed(tree, exactly(QString::fromLatin1(mode.title)),
                            { QStringLiteral("menu item") }))
                    .has_value();
            },
            10000))
            << "the theme menu never opened";
        ASSERT_TRUE(tree.act(*item)) << item->describe().toStdString();
        ASSERT_TRUE(lands(*app, QStringLiteral("appearanceMode"), QString::fromLatin1(mode.raw)));
    }
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().right(4000).toStdString();
}

} // namespace
} // namespace lumavert::test
