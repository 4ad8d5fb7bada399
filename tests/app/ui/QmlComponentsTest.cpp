#include "app/ui/AppearanceRowsMarker.h"
#include "app/ui/PillGlow.h"
#include "app/ui/ThemeRuntime.h"
#include "app/ui/Tokens.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class QmlComponents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedStore().setAppearance(AppearanceMode::light);
        sharedStore().setPalette(ThemePalette::sky);
        sharedStore().setPillStyle(PillStyle::soft);
    }
    void TearDown() override
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
    }

    QmlHarness harness = makeHarness();
    Tokens& tokens = *Tokens::create(nullptr, nullptr);

    QQuickItem* load(const char* body)
    {
        QByteArray qml = "import QtQuick\nimport Lumavert.Ui\n";
        qml += body;
        QQuickItem* root = harness.load(qml);
        EXPECT_NE(root, nullptr) << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
        return root;
    }
    QColor colorOf(const char* objectName, const char* property = "color")
    {
        QQuickItem* item = harness.find(QString::fromLatin1(objectName));
        EXPECT_NE(item, nullptr) << objectName;
        return item ? item->property(property).value<QColor>() : QColor();
    }
    void hover(QQuickItem* item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseMove(&harness.window(), centre.toPoint());
        harness.settle();
    }
};

TEST_F(QmlComponents, FilledButtonFillsWithPrimaryAndVeilsOnHoverAndPress)
{
    QQuickItem* button
        = load(R"(FilledButton { objectName: "button"; text: "Start"; x: 20; y: 20 })");
    ASSERT_TRUE(button);
    EXPECT_EQ(colorOf("capsule"), tokens.primary());
    EXPECT_EQ(colorOf("label"), tokens.inkOnPrimary());
    EXPECT_GE(button->height(), 34);
    EXPECT_EQ(button->property("leftPadding").toDouble(), 20);
    EXPECT_EQ(button->property("font").value<QFont>().pixelSize(), 13);

    hover(button);
    QQuickItem* veil = harness.find(QStringLiteral("veil"));
    QTRY_COMPARE(veil->opacity(), 0.12);
    EXPECT_EQ(rgbOf(colorOf("veil")), rgbOf(tokens.inkOnPrimary()));
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mousePress(&harness.window(), Qt::LeftButton, {}, centre.toPoint());
    QTRY_COMPARE(veil->opacity(), 0.22);
    QTest::mouseRelease(&harness.window(), Qt::LeftButton, {}, centre.toPoint());
}

TEST_F(QmlComponents, DisabledFilledButtonHasNoVeilEvenUnderThePointer)
{
    QQuickItem* button = load(
        R"(FilledButton { objectName: "button"; text: "Start"; enabled: false; x: 20; y: 20 })");
    ASSERT_TRUE(button);
    hover(button);
    EXPECT_EQ(colorOf("capsule"), tokens.selection());
    EXPECT_EQ(colorOf("label"), tokens.ink3());
    EXPECT_EQ(button->property("veilOpacity").toDouble(), 0);
}

// A screen reader presses a button through its accessible action, never with the pointer.
TEST_F(QmlComponents, ButtonsArePressedByTheirAccessibleAction)
{
    QQuickItem* row = load(R"(Row {
        property int filled: 0
        property int quiet: 0
        FilledButton { objectName: "filled"; text: "Try again"; onClicked: parent.filled++ }
        QuietButton { objectName: "quiet"; text: "Cancel"; onClicked: parent.quiet++ }
        FilledButton {
            objectName: "disabled"; text: "Send"; enabled: false; onClicked: parent.filled++
        }
    })");
    ASSERT_TRUE(row);
    const auto press = [&](const char* name) {
        QAccessibleInterface* accessible
            = QAccessible::queryAccessibleInterface(harness.find(QString::fromLatin1(name)));
        ASSERT_TRUE(accessible && accessible->actionInterface()) << name;
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()))
            << name;
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        harness.settle();
    };
    press("filled");
    press("quiet");
    EXPECT_EQ(row->property("filled").toInt(), 1);
    EXPECT_EQ(row->property("quiet").toInt(), 1);
    press("disabled");
    EXPECT_EQ(row->property("filled").toInt(), 1) << "a disabled button was pressed";
}

TEST_F(QmlComponents, PrimaryButtonShowsItsSymbolOnlyWhenGiven)
{
    QQuickItem* row = load(R"(Row {
        PrimaryButton { objectName: "plain"; text: "Save" }
        PrimaryButton { objectName: "withSymbol"; text: "Dark"; systemImage: "moon" }
    })");
    ASSERT_TRUE(row);
    auto iconOf = [&](const char* name) {
        for (QQuickItem* child :
            harness.find(QString::fromLatin1(name))->findChildren<QQuickItem*>()) {
            if (child->property("name").isValid() && child->inherits("QQuickImage"))
                return child;
        }
        return static_cast<QQuickItem*>(nullptr);
    };
    ASSERT_TRUE(iconOf("plain"));
    EXPECT_FALSE(iconOf("plain")->isVisible());
    EXPECT_TRUE(iconOf("withSymbol")->isVisible());
    EXPECT_GT(harness.find(QStringLiteral("withSymbol"))->width(),
        harness.find(QStringLiteral("plain"))->width());
}

TEST_F(QmlComponents, QuietButtonSizeClasses)
{
    struct Case
    {
        const char* controlSize;
        double height;
        double padding;
        int pixelSize;
        int weight;
    };
    const Case cases[] = {
        { "mini", 22, 9, 12, QFont::Medium },
        { "small", 22, 9, 12, QFont::Medium },
        { "regular", 28, 12, 13, QFont::Medium },
        { "large", 34, 18, 13, QFont::DemiBold },
        { "extraLarge", 34, 18, 13, QFont::DemiBold },
    };
    for (const auto& c : cases) {
        const QByteArray qml
            = QByteArray("QuietButton { text: \"Copy\"; controlSize: \"") + c.controlSize + "\" }";
        QQuickItem* button = load(qml.constData());
        ASSERT_TRUE(button) << c.controlSize;
        EXPECT_EQ(button->height(), c.height) << c.controlSize;
        EXPECT_EQ(button->property("leftPadding").toDouble(), c.padding) << c.controlSize;
        EXPECT_EQ(button->property("rightPadding").toDouble(), c.padding) << c.controlSize;
        const QFont font = button->property("font").value<QFont>();
        EXPECT_EQ(font.pixelSize(), c.pixelSize) << c.controlSize;
        EXPECT_EQ(font.weight(), c.weight) << c.controlSize;
    }
}

TEST_F(QmlComponents, QuietButtonColours)
{
    QQuickItem* row = load(R"(Row {
        spacing: 10
        QuietButton { objectName: "delete"; text: "Delete"; destructive: true }
        QuietButton { objectName: "off"; text: "Delete"; destructive: true; enabled: false }
        QuietButton { objectName: "rest"; text: "Copy" }
    })");
    ASSERT_TRUE(row);
    auto labelOf = [&](const char* name) {
        return harness.find(QString::fromLatin1(name))
            ->findChild<QQuickItem*>(QStringLiteral("label"))
            ->property("color")
            .value<QColor>();
    };
    auto fillOf = [&](const char* name) {
        return harness.find(QString::fromLatin1(name))
            ->findChild<QQuickItem*>(QStringLiteral("capsule"))
            ->property("color")
            .value<QColor>();
    };
    EXPECT_EQ(labelOf("delete"), tokens.danger());
    EXPECT_EQ(labelOf("off"), tokens.ink3());
    EXPECT_EQ(labelOf("rest"), tokens.ink());
    EXPECT_EQ(fillOf("rest"), tokens.surface());
    QQuickItem* rest = harness.find(QStringLiteral("rest"));

    hover(rest);
    QTRY_COMPARE(fillOf("rest"), tokens.group());
    // A disabled button under the pointer keeps its resting fill.
    hover(harness.find(QStringLiteral("off")));
    QTRY_COMPARE(fillOf("off"), tokens.surface());
}

TEST_F(QmlComponents, KeycapPressSwapsShadowForShift)
{
    QQuickItem* row = load(R"(Row {
        Keycap { objectName: "fn"; label: "fn" }
        Keycap { objectName: "k"; label: "I" }
        Keycap { objectName: "big"; label: "K"; large: true }
    })");
    ASSERT_TRUE(row);
    QQuickItem* fn = harness.find(QStringLiteral("fn"));
    QQuickItem* big = harness.find(QStringLiteral("big"));
    auto part = [](QQuickItem* keycap, const char* name) {
        return keycap->findChild<QQuickItem*>(QString::fromLatin1(name));
    };
    QQuickItem* k = harness.find(QStringLiteral("k"));
    EXPECT_EQ(k->width(), 20);
    EXPECT_EQ(k->height(), 18);
    EXPECT_EQ(fn->width(), part(fn, "label")->implicitWidth() + 12);
    EXPECT_EQ(big->width(), 72);
    EXPECT_EQ(big->height(), 56);
    EXPECT_EQ(part(fn, "shadow")->y(), 1);
    EXPECT_EQ(part(big, "shadow")->y(), 2);
    EXPECT_EQ(part(fn, "face")->property("color").value<QColor>(), tokens.surface());
    EXPECT_EQ(part(fn, "shadow")->property("color").value<QColor>(), tokens.hairline());
    EXPECT_EQ(part(fn, "label")->property("font").value<QFont>().pixelSize(), 11);
    EXPECT_EQ(part(big, "label")->property("font").value<QFont>().pixelSize(), 22);

    fn->setProperty("pressed", true);
    QTRY_COMPARE(part(fn, "cap")->y(), 1.0);
    QTRY_COMPARE(part(fn, "shadow")->y(), 0.0);
}

TEST_F(QmlComponents, KeycapIsNamedForAssistiveTechnology)
{
    QQuickItem* keycap = load(R"(Keycap { label: "fn"; property string spoken: Accessible.name })");
    ASSERT_TRUE(keycap);
    EXPECT_EQ(keycap->property("spoken").toString(), QStringLiteral("fn key"));
}

TEST_F(QmlComponents, PageHeaderKeysAndSubtitle)
{
    QQuickItem* header = load(R"(Item {
        width: 400; height: 200
        PageHeader { objectName: "header"; title: "Dictionary"; keys: ["Ctrl", "K"] }
    })");
    ASSERT_TRUE(header);
    EXPECT_TRUE(harness.find(QStringLiteral("key_Ctrl")));
    EXPECT_TRUE(harness.find(QStringLiteral("key_K")));
    QQuickItem* subtitle = harness.find(QStringLiteral("subtitle"));
    EXPECT_FALSE(subtitle->isVisible());
    harness.find(QStringLiteral("header"))
        ->setProperty("subtitle", QStringLiteral("Words you use"));
    EXPECT_TRUE(subtitle->isVisible());
    EXPECT_EQ(subtitle->property("color").value<QColor>(), tokens.ink2());
    EXPECT_EQ(colorOf("title"), tokens.ink());
    EXPECT_EQ(
        harness.find(QStringLiteral("title"))->property("font").value<QFont>().pixelSize(), 28);
}

TEST_F(QmlComponents, PageHeaderSingleLineTruncatesAndOtherwiseWraps)
{
    QQuickItem* root = load(R"(Column {
        width: 240
        PageHeader { objectName: "single"; singleLine: true; title: "A rather long title for a narrow page" }
        PageHeader { objectName: "wrapping"; title: "A rather long title for a narrow page" }
    })");
    ASSERT_TRUE(root);
    QQuickItem* single
        = harness.find(QStringLiteral("single"))->findChild<QQuickItem*>(QStringLiteral("title"));
    QQuickItem* wrapping
        = harness.find(QStringLiteral("wrapping"))->findChild<QQuickItem*>(QStringLiteral("title"));
    EXPECT_EQ(single->property("lineCount").toInt(), 1);
    EXPECT_TRUE(single->property("truncated").toBool());
    EXPECT_LE(single->width(), 240);
    EXPECT_GT(wrapping->property("lineCount").toInt(), 1);
    EXPECT_FALSE(wrapping->property("truncated").toBool());
}

TEST_F(QmlComponents, HugWidthFitsShortTextAndWrapsLongText)
{
    QQuickItem* root = load(R"(Column {
        HugWidth { objectName: "short"; maxWidth: 300; Text { objectName: "shortText"; text: "Hi"; textFormat: Text.PlainText; wrapMode: Text.Wrap } }
        HugWidth { objectName: "long"; maxWidth: 300; Text { objectName: "longText"; textFormat: Text.PlainText; wrapMode: Text.Wrap
            text: "A paragraph long enough that it cannot possibly fit on one line of three hundred pixels." } }
        HugWidth { objectName: "narrow"; maxWidth: 300; width: 120; Text { objectName: "narrowText"; textFormat: Text.PlainText; wrapMode: Text.Wrap
            text: "A paragraph long enough that it cannot possibly fit on one line." } }
        HugWidth { objectName: "two"; maxWidth: 300
            Text { objectName: "first"; text: "First"; textFormat: Text.PlainText }
            Text { objectName: "second"; text: "Second"; textFormat: Text.PlainText } }
    })");
    ASSERT_TRUE(root);
    QQuickItem* shortText = harness.find(QStringLiteral("shortText"));
    EXPECT_EQ(harness.find(QStringLiteral("short"))->width(), shortText->implicitWidth());
    EXPECT_LT(shortText->width(), 40);
    EXPECT_EQ(harness.find(QStringLiteral("long"))->width(), 300);
    QQuickItem* longText = harness.find(QStringLiteral("longText"));
    EXPECT_EQ(longText->width(), 300);
    EXPECT_GT(longText->property("lineCount").toInt(), 1);
    EXPECT_EQ(harness.find(QStringLiteral("long"))->height(), longText->height());
    EXPECT_EQ(harness.find(QStringLiteral("narrowText"))->width(), 120);
    // A second child is neither measured nor placed.
    ASSERT_TRUE(harness.find(QStringLiteral("second")));
    EXPECT_EQ(harness.find(QStringLiteral("second"))->parentItem(), nullptr);
    EXPECT_EQ(harness.find(QStringLiteral("two"))->width(),
        harness.find(QStringLiteral("first"))->implicitWidth());
}

TEST_F(QmlComponents, TrailingWindowPinsTheTrailingEnd)
{
    QQuickItem* root = load(R"(Column {
        TrailingWindow { objectName: "wide"; maxWidth: 200; Item { objectName: "row"; implicitWidth: 500; implicitHeight: 20 } }
        TrailingWindow { objectName: "narrow"; maxWidth: 200; Item { objectName: "small"; implicitWidth: 80; implicitHeight: 20 } }
    })");
    ASSERT_TRUE(root);
    EXPECT_EQ(harness.find(QStringLiteral("wide"))->width(), 200);
    EXPECT_EQ(harness.find(QStringLiteral("row"))->x(), -300);
    EXPECT_EQ(harness.find(QStringLiteral("row"))->width(), 500);
    EXPECT_EQ(harness.find(QStringLiteral("narrow"))->width(), 80);
    EXPECT_EQ(harness.find(QStringLiteral("small"))->x(), 0);
}

TEST_F(QmlComponents, ThemedRootRebuildsOnEveryRevision)
{
    QQuickItem* root = load(R"(ThemedRoot {
        objectName: "root"
        content: Component { Rectangle { objectName: "page"; width: 50; height: 50; color: Tokens.primary } }
    })");
    ASSERT_TRUE(root);
    QObject* before = root->property("item").value<QObject*>();
    ASSERT_TRUE(before);
    sharedStore().setPalette(ThemePalette::graphite);
    harness.settle();
    QObject* after = root->property("item").value<QObject*>();
    ASSERT_TRUE(after);
    EXPECT_NE(before, after);
    EXPECT_EQ(
        rgbOf(after->property("color").value<QColor>()), PaletteSpecs::graphite().light.primary);
    sharedStore().setAppearance(AppearanceMode::dark);
    harness.settle();
    EXPECT_EQ(rgbOf(root->property("item").value<QObject*>()->property("color").value<QColor>()),
        PaletteSpecs::graphite().dark.primary);
}

TEST_F(QmlComponents, IconsAreTintedAndUnknownSymbolsWarn)
{
    QQuickItem* root = load(R"(Rectangle {
        width: 64; height: 64; color: "white"
        Icon { objectName: "moon"; name: "moon.fill"; color: "#ff0000"; size: 64 }
    })");
    ASSERT_TRUE(root);
    const QImage shot = harness.grab();
    int red = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++red;
        }
    }
    EXPECT_GT(red, 300);

    harness.find(QStringLiteral("moon"))->setProperty("name", QStringLiteral("no.such.symbol"));
    harness.grab();
    ASSERT_EQ(QmlHarness::messages().size(), 1);
    EXPECT_TRUE(QmlHarness::messages().front().contains(QStringLiteral("no.such.symbol")));
    QmlHarness::messages().clear();
}

// A submenu's entry shows its chevron in the theme's ink, in both appearances; a plain entry
// shows none.
TEST_F(QmlComponents, ASubmenuEntrysChevronTakesTheThemesInk)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(int(mode));
        sharedStore().setAppearance(mode);
        QQuickItem* root = load(R"(Item {
            property var menu: shellMenu
            ShellMenu {
                id: shellMenu
                ShellMenuItem { text: "Copy Notes" }
                ShellMenu { title: "Export a Copy"; ShellMenuItem { text: "PDF" } }
            }
        })");
        ASSERT_TRUE(root);
        auto* menu = root->property("menu").value<QObject*>();
        ASSERT_TRUE(menu);
        QMetaObject::invokeMethod(menu, "open");
        harness.settle();
        const auto arrowOf = [&](int index) -> QQuickItem* {
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(
                menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index));
            return entry ? entry->property("arrow").value<QQuickItem*>() : nullptr;
        };
        QQuickItem* submenu = arrowOf(1);
        ASSERT_TRUE(submenu);
        EXPECT_TRUE(submenu->isVisible());
        EXPECT_EQ(rgbOf(submenu->property("color").value<QColor>()), rgbOf(tokens.ink2()));
        QQuickItem* plain = arrowOf(0);
        EXPECT_TRUE(!plain || !plain->isVisible());
    }
}

// The tip of a menu's button goes when its menu opens and stays away while the pointer rests;
// it comes back on the next hover.
TEST_F(QmlComponents, AToolTipStepsAsideForTheMenuItsButtonOpens)
{
    QQuickItem* root = load(R"(Item {
        property var menu: shellMenu
        property var tip: tip
        property alias hovered: button.hovered
        Rectangle {
            id: button
            property bool hovered: false
            width: 40; height: 30
            ShellToolTip { id: tip; shown: button.hovered; text: "Share" }
            ShellMenu { id: shellMenu; ShellMenuItem { text: "Copy Notes" } }
        }
    })");
    ASSERT_TRUE(root);
    auto* tip = root->property("tip").value<QObject*>();
    auto* menu = root->property("menu").value<QObject*>();
    ASSERT_TRUE(tip && menu);
    root->setProperty("hovered", true);
    ASSERT_TRUE(test::spinUntil([&] { return tip->property("visible").toBool(); }, 2000));
    QMetaObject::invokeMethod(menu, "open");
    harness.settle();
    ASSERT_TRUE(menu->property("visible").toBool());
    EXPECT_FALSE(tip->property("visible").toBool()) << "the tip covers the opened menu";
    test::spinUntil([] { return false; }, 700);
    EXPECT_FALSE(tip->property("visible").toBool());

    QMetaObject::invokeMethod(menu, "close");
    harness.settle();
    root->setProperty("hovered", false);
    root->setProperty("hovered", true);
    EXPECT_TRUE(test::spinUntil([&] { return tip->property("visible").toBool(); }, 2000));
}

// A menu opened near the window's edge, or with an entry longer than its usual width, shows
// every entry whole and stays inside the window: it grows to its widest entry and moves in
// from the edge it would cross. Its submenu, opened from there, goes to the side with room.
TEST_F(QmlComponents, AMenuNearTheEdgeShowsEveryEntryWholeInsideTheWindow)
{
    struct Case
    {
        const char* where;
        QPointF at;
    };
    const Case cases[] = {
        { "top left", { 10, 10 } },
        { "right edge", { 600, 40 } },
        { "bottom right corner", { 630, 470 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QQuickItem* root = load(R"(Item {
            width: 640; height: 480
            property var menu: shellMenu
            function openAt(x, y) { shellMenu.popup(x, y) }
            ShellMenu {
                id: shellMenu
                ShellMenuItem { text: "Otter or another transcript (TXT, SRT, VTT)…" }
                ShellMenuItem { text: "Granola export (CSV)…" }
                ShellMenu {
                    title: "Rewrite Notes in the Meeting's Language"
                    ShellMenuItem { text: "Rewrite Notes in the Meeting's Language" }
                }
            }
        })");
        ASSERT_TRUE(root);
        auto* menu = root->property("menu").value<QObject*>();
        ASSERT_TRUE(menu);
        QMetaObject::invokeMethod(
            root, "openAt", Q_ARG(QVariant, c.at.x()), Q_ARG(QVariant, c.at.y()));
        harness.grab();
        const auto itemAt = [](QObject* of, int index) {
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(
                of, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index));
            return entry;
        };
        const auto expectWhole = [&](QObject* shown) {
            // Where it is drawn in the window: a submenu's own place is its parent's.
            auto* drawn = shown->property("background").value<QQuickItem*>();
            ASSERT_TRUE(drawn);
            const QRectF frame
                = drawn->mapRectToScene(QRectF(0, 0, drawn->width(), drawn->height()));
            EXPECT_TRUE(QRectF(0, 0, 640, 480).contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            for (int i = 0; i < shown->property("count").toInt(); ++i) {
                QQuickItem* entry = itemAt(shown, i);
                ASSERT_TRUE(entry);
                auto* label = entry->property("contentItem").value<QQuickItem*>();
                ASSERT_TRUE(label);
                EXPECT_LE(label->x() + label->implicitWidth(), entry->width() + 0.5)
                    << entry->property("text").toString().toStdString();
            }
        };
        expectWhole(menu);
        QQuickItem* submenuEntry = itemAt(menu, 2);
        ASSERT_TRUE(submenuEntry);
        auto* submenu = submenuEntry->property("subMenu").value<QObject*>();
        ASSERT_TRUE(submenu);
        ASSERT_TRUE(harness.click(submenuEntry));
        harness.grab();
        ASSERT_TRUE(submenu->property("visible").toBool());
        expectWhole(submenu);
        QMetaObject::invokeMethod(submenu, "close");
        QMetaObject::invokeMethod(menu, "close");
        harness.grab();
    }
}

TEST_F(QmlComponents, EveryComponentLoadsLightAndDarkWithoutWarnings)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        QQuickItem* root = load(R"(Column {
            spacing: 8
            SectionLabel { text: "General" }
            PageHeader { title: "Words"; subtitle: "What you say often"; keys: ["fn"] }
            AccentHeadline { text: "Talk, and it types"; accentWord: "types"; size: 28; width: 300 }
            LumavertMark { size: 24 }
            LumavertMark { size: 24; color: "red" }
            LumavertWaveform { level: 0.6; bars: 13; barWidth: 2; gap: 3; maxHeight: 18; minHeight: 3 }
            ThinkingDots { }
            GlassSurface { width: 200; height: 40; glassStyle: "pill"; Item { width: 200; height: 40 } }
            GlassSurface { width: 200; height: 40; glassStyle: "tinted"; tint: Tokens.primary }
            Item { width: 200; height: 40; PillGlow { anchors.fill: parent; radius: 20 } }
            CardBackground { padding: 20; Text { text: "Card"; textFormat: Text.PlainText } }
            QuietButton { text: "Cancel" }
            PrimaryButton { text: "Continue"; systemImage: "checkmark" }
        })");
        ASSERT_TRUE(root);
        harness.grab();
    }
}

TEST_F(QmlComponents, GlowFadesOutWhenTurnedOff)
{
    QQuickItem* root = load(R"(Item {
        width: 200; height: 40
        PillGlow { objectName: "glow"; anchors.fill: parent; radius: 20 }
    })");
    ASSERT_TRUE(root);
    QQuickItem* canvas = harness.find(QStringLiteral("pillGlowCanvas"));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->x(), -24);
    EXPECT_EQ(canvas->width(), 200 + 48);
    EXPECT_FALSE(canvas->acceptedMouseButtons());
    harness.find(QStringLiteral("glow"))->setProperty("active", false);
    EXPECT_TRUE(canvas->property("active").toBool());
    QTRY_COMPARE(canvas->opacity(), 0.0);
    EXPECT_FALSE(canvas->property("active").toBool());
}

TEST_F(QmlComponents, GlassRimLetsClicksThrough)
{
    QQuickItem* root = load(R"(Item {
        width: 300; height: 100
        property int clicks: 0
        GlassSurface {
            x: 50; y: 30; width: 200; height: 40; glassStyle: "pill"
            QuietButton { anchors.fill: parent; text: "Under the rim"; onClicked: clicks++ }
        }
    })");
    ASSERT_TRUE(root);
    EXPECT_TRUE(harness.find(QStringLiteral("glassRim"))->isVisible());
    // Just inside the top edge, where the rim is drawn.
    QTest::mouseClick(&harness.window(), Qt::LeftButton, {}, QPoint(150, 31));
    harness.settle();
    EXPECT_EQ(root->property("clicks").toInt(), 1);
}

// A floating panel stays up while its answer is read: its rim turns only while the panel works,
// and a panel left alone draws no frame.
TEST_F(QmlComponents, AFloatingRimTurnsOnlyWhileThePanelWorks)
{
    QQuickItem* root = load(R"(Item {
        width: 300; height: 200
        GlassSurface { objectName: "panel"; anchors.fill: parent; anchors.margins: 30; glassStyle: "floating"; radius: 22 }
    })");
    ASSERT_TRUE(root);
    ASSERT_TRUE(harness.waitForBehaviors());
    int frames = 0;
    QObject::connect(
        &harness.window(), &QQuickWindow::afterRendering, &harness.window(), [&] { ++frames; },
        Qt::DirectConnection);
    const auto framesOver = [&](int ms) {
        frames = 0;
        test::spinUntil([] { return false; }, ms);
        return frames;
    };
    EXPECT_EQ(framesOver(500), 0) << "left alone";
    harness.find(QStringLiteral("panel"))->setProperty("busy", true);
    EXPECT_GT(framesOver(500), 3) << "working";
    // Its last frame draws the rim still, then nothing more.
    frames = 0;
    harness.find(QStringLiteral("panel"))->setProperty("busy", false);
    EXPECT_TRUE(test::spinUntil([&] { return frames > 0; }, 2000));
    EXPECT_EQ(framesOver(500), 0) << "done";
}

// The busy look of a floating rim: its fast layer fades in and out, also under reduce motion,
// and turns while shown; the living form turns its slow layer faster.
TEST_F(QmlComponents, AFloatingRimsFastLayerFadesWithActiveAndTurnsWhileShown)
{
    QQuickItem* root = load(R"(Item {
        width: 300; height: 200
        GlassSurface { objectName: "panel"; anchors.fill: parent; anchors.margins: 30; glassStyle: "floating"; radius: 22 }
    })");
    ASSERT_TRUE(root);
    ASSERT_TRUE(harness.waitForBehaviors());
    QObject* panel = harness.find(QStringLiteral("panel"));
    auto* canvas = qobject_cast<PillGlow*>(harness.find(QStringLiteral("pillGlowCanvas")));
    ASSERT_TRUE(panel && canvas);
    const auto fast = [&] { return canvas->property("fastOpacity").toDouble(); };
    EXPECT_EQ(fast(), 0);
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce);
        AppearanceFacts facts;
        facts.reduceMotion = reduce;
        fakeDesktop().setFacts(facts);
        panel->setProperty("active", true);
        EXPECT_LT(fast(), 1) << "fades in";
        ASSERT_TRUE(harness.waitForBehaviors());
        EXPECT_EQ(fast(), 1);
        EXPECT_EQ(canvas->animating(), !reduce) << "turns while shown";
        panel->setProperty("active", false);
        EXPECT_GT(fast(), 0) << "fades out";
        ASSERT_TRUE(harness.waitForBehaviors());
        EXPECT_EQ(fast(), 0);
    }
    fakeDesktop().setFacts(AppearanceFacts {});

    panel->setProperty("busy", true);
    EXPECT_FALSE(canvas->property("living").toBool());
    EXPECT_NEAR(canvas->property("speed").toDouble(), 360.0 / 14, 1e-9);
    panel->setProperty("living", true);
    EXPECT_TRUE(canvas->property("living").toBool());
    EXPECT_NEAR(canvas->property("speed").toDouble(), 360.0 / 5, 1e-9);
}

class AppearanceRowsView : public QmlComponents
{
protected:
    void SetUp() override
    {
        QmlComponents::SetUp();
        AppearanceRowsMarker::shared().takePending();
        ASSERT_TRUE(load("AppearanceRows { width: 460 }"));
    }
    void TearDown() override
    {
        fakeDesktop().setFacts({});
        QmlComponents::TearDown();
    }
    QQuickItem* part(const QString& owner, const char* name)
    {
        QQuickItem* item = harness.find(owner);
        EXPECT_TRUE(item) << owner.toStdString();
        return item ? harness.findIn(item, QString::fromLatin1(name)) : nullptr;
    }
    void click(QQuickItem* item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&harness.window(), Qt::LeftButton, {}, centre.toPoint());
        harness.settle();
    }
    QString spoken(QQuickItem* item)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }
};

TEST_F(AppearanceRowsView, SelectedTileShowsRingHaloAndStrongName)
{
    sharedStore().setPillStyle(PillStyle::quiet);
    harness.settle();
    for (const char* style : { "soft", "color", "quiet" }) {
        const QString tile = QStringLiteral("tile_") + QLatin1String(style);
        const bool selected = QLatin1String(style) == QLatin1String("quiet");
        QQuickItem* face = part(tile, "tileFace");
        ASSERT_TRUE(face);
        EXPECT_EQ(face->property("border").value<QObject*>()->property("width").toDouble(),
            selected ? 2 : 0)
            << style;
        EXPECT_EQ(face->property("color").value<QColor>(), tokens.group());
        EXPECT_EQ(part(tile, "tileHalo")->isVisible(), selected) << style;
        EXPECT_EQ(part(tile, "tileName")->property("font").value<QFont>().weight(),
            selected ? QFont::DemiBold : QFont::Normal)
            << style;
    }
    QQuickItem* halo = part(QStringLiteral("tile_quiet"), "tileHalo");
    const QColor haloColor
        = halo->property("border").value<QObject*>()->property("color").value<QColor>();
    EXPECT_EQ(rgbOf(haloColor), rgbOf(tokens.primary()));
    EXPECT_NEAR(haloColor.alphaF(), 0.25, 0.01);
    EXPECT_EQ(spoken(harness.find(QStringLiteral("tile_quiet"))),
        QStringLiteral("Lumavert bar style Quiet"));
}

TEST_F(AppearanceRowsView, ChoosingATileMarksThePendingChangeAndSetsTheStyle)
{
    const qint64 before = sharedStore().revision();
    click(harness.find(QStringLiteral("tile_color")));
    EXPECT_EQ(sharedStore().pillStyle(), PillStyle::color);
    EXPECT_EQ(sharedStore().revision(), before + 1);
    EXPECT_TRUE(AppearanceRowsMarker::shared().takePending());
    EXPECT_FALSE(AppearanceRowsMarker::shared().themeChangePending());
}

TEST_F(AppearanceRowsView, SwatchesFillTwoRowsOfFive)
{
    struct Case
    {
        const char* palette;
        int column;
        int row;
    };
    const QPointF origin = harness.find(QStringLiteral("swatch_system"))->position();
    for (const Case c : { Case { "lumavert", 1, 0 }, Case { "sage", 4, 0 },
             Case { "lavender", 0, 1 }, Case { "graphite", 4, 1 } }) {
        QQuickItem* swatch = harness.find(QStringLiteral("swatch_") + QLatin1String(c.palette));
        ASSERT_TRUE(swatch) << c.palette;
        EXPECT_EQ(swatch->width(), 64);
        EXPECT_EQ(swatch->x() - origin.x(), c.column * (64 + 12)) << c.palette;
        EXPECT_EQ(swatch->y() > origin.y(), c.row == 1) << c.palette;
    }
}

TEST_F(AppearanceRowsView, SwatchesShowTheirOwnPaletteAndTheSelectedRing)
{
    sharedStore().setAppearance(AppearanceMode::dark);
    click(harness.find(QStringLiteral("swatch_graphite")));
    EXPECT_EQ(sharedStore().palette(), ThemePalette::graphite);
    EXPECT_TRUE(AppearanceRowsMarker::shared().takePending());
    harness.settle();
    const auto& graphite = PaletteSpecs::graphite().dark;
    QQuickItem* split = part(QStringLiteral("swatch_graphite"), "split");
    EXPECT_EQ(rgbOf(split->property("topColor").value<QColor>()), graphite.primary);
    EXPECT_EQ(rgbOf(split->property("leftColor").value<QColor>()), graphite.secondaryContainer);
    EXPECT_EQ(rgbOf(split->property("rightColor").value<QColor>()), graphite.tertiaryContainer);
    QQuickItem* ring = part(QStringLiteral("swatch_graphite"), "swatchRing");
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(rgbOf(ring->property("border").value<QObject*>()->property("color").value<QColor>()),
        graphite.primary);
    EXPECT_FALSE(part(QStringLiteral("swatch_sky"), "swatchRing")->isVisible());
    EXPECT_EQ(
        spoken(harness.find(QStringLiteral("swatch_graphite"))), QStringLiteral("Graphite colour"));
}

TEST_F(AppearanceRowsView, SystemSwatchFollowsTheDesktopAccentButKeepsItsName)
{
    AppearanceFacts slate;
    slate.accent = 0x6F8396;
    fakeDesktop().setFacts(slate);
    ASSERT_TRUE(load("AppearanceRows { width: 460 }"));
    QQuickItem* split = part(QStringLiteral("swatch_system"), "split");
    EXPECT_EQ(
        rgbOf(split->property("topColor").value<QColor>()), PaletteSpecs::graphite().light.primary);
    EXPECT_EQ(part(QStringLiteral("swatch_system"), "swatchName")->property("text").toString(),
        QStringLiteral("System"));
    EXPECT_EQ(
        spoken(harness.find(QStringLiteral("swatch_system"))), QStringLiteral("System colour"));
}

TEST_F(AppearanceRowsView, PickerChoosesTheAppearance)
{
    QQuickItem* picker = harness.find(QStringLiteral("appearancePicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->property("currentIndex").toInt(), 1); // light, from SetUp
    EXPECT_EQ(picker->property("model").toStringList(),
        (QStringList {
            QStringLiteral("System default"), QStringLiteral("Light"), QStringLiteral("Dark") }));
    QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 2));
    EXPECT_EQ(sharedStore().appearance(), AppearanceMode::dark);
    EXPECT_TRUE(AppearanceRowsMarker::shared().takePending());
}

void clickCentre(QmlHarness& harness, QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&harness.window(), Qt::LeftButton, {}, centre.toPoint());
}

// Opens the picker's list and clicks the row at `index`.
void chooseByMouse(QmlHarness& harness, QQuickItem* picker, int index)
{
    clickCentre(harness, picker);
    harness.settle();
    auto* popup = picker->property("popup").value<QObject*>();
    ASSERT_TRUE(popup && popup->property("visible").toBool());
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(list);
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(
        list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
    ASSERT_TRUE(row);
    clickCentre(harness, row);
}

// Focuses the picker, opens its list with Space, walks to `index` and takes it with Return.
void chooseByKeyboard(QmlHarness& harness, QQuickItem* picker, int index)
{
    picker->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&harness.window(), Qt::Key_Space);
    harness.settle();
    const int steps = index - picker->property("currentIndex").toInt();
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(&harness.window(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(&harness.window(), Qt::Key_Return);
}

// The theme rebuilds the whole view while the picker that chose it is still closing its list:
// every choice, made as a user makes it, leaves a working view behind.
TEST_F(QmlComponents, ThemePickerSurvivesTheRebuildItStarts)
{
    struct Case
    {
        const char* name;
        void (*choose)(QmlHarness&, QQuickItem* picker, int index);
    };
    const Case cases[] = { { "mouse", chooseByMouse }, { "keyboard", chooseByKeyboard } };
    const AppearanceMode modes[]
        = { AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark };
    QQuickItem* root = load(R"(ThemedRoot {
        width: 460; height: 420
        content: Component { AppearanceRows { width: 460 } }
    })");
    ASSERT_TRUE(root);
    for (const Case& c : cases) {
        // Each choice changes the theme.
        sharedStore().setAppearance(AppearanceMode::light);
        harness.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int index : { 2, 1, 0, 2 }) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(index));
            QQuickItem* picker = harness.findIn(root, QStringLiteral("appearancePicker"));
            ASSERT_TRUE(picker);
            const QPointer<QQuickItem> chosenWith(picker);
            const qint64 revision = sharedStore().revision();
            c.choose(harness, picker, index);
            // What the event loop does next: the rebuilt view's old tree goes.
            for (int turn = 0; turn < 3; ++turn) {
                harness.settle();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            EXPECT_EQ(sharedStore().appearance(), modes[index]);
            // The choice did rebuild the view, once, under the picker that made it.
            EXPECT_EQ(sharedStore().revision(), revision + 1);
            EXPECT_TRUE(chosenWith.isNull());
            QQuickItem* rebuilt = harness.findIn(root, QStringLiteral("appearancePicker"));
            ASSERT_TRUE(rebuilt);
            EXPECT_EQ(rebuilt->property("currentIndex").toInt(), index);
            EXPECT_FALSE(harness.grab().isNull());
        }
    }
    AppearanceRowsMarker::shared().takePending();
}

} // namespace
} // namespace lumavert
