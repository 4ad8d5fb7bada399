#include "app/library/QuickDraftController.h"
#include "app/library/DraftEditorRegistry.h"
#include "app/library/DraftsModel.h"
#include "core/history/DraftText.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/library/MemoryDraftStore.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/OffScreenClocks.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

TEST(QuickDraftPlacement, WhereThePanelGoes)
{
    const QRect screen(0, 30, 1920, 1050);
    struct Case
    {
        const char* name;
        std::optional<QRect> parent, kept;
        QRect expected;
    };
    const Case cases[] = {
        { "first show: centred, 12 % below the top", std::nullopt, std::nullopt,
            QRect(720, 30 + 126, 480, 360) },
        { "where the user left it", std::nullopt, QRect(10, 40, 500, 400),
            QRect(10, 40, 500, 400) },
        { "over a window: its bottom-right corner, 24 in", QRect(100, 100, 1000, 700),
            QRect(10, 40, 500, 400), QRect(100 + 1000 - 480 - 24, 100 + 700 - 360 - 24, 480, 360) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickDraftPlacement::frame(c.parent, c.kept, screen), c.expected) << c.name;

    EXPECT_EQ(QuickDraftPlacement::expanded(QRect(100, 100, 1000, 700), screen),
        QRect(140, 140, 920, 620));
    EXPECT_EQ(QuickDraftPlacement::expanded(std::nullopt, screen),
        QRect(288, 30 + 126, 1920 - 576, 1050 - 252));
}

class QuickDraftControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        sharedStore();
    }

    FakeClock clock;
    std::shared_ptr<test::MemoryDraftStore> store = std::make_shared<test::MemoryDraftStore>();
    DraftsModel model { store, clock };
    DraftEditorRegistry editors;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    QuickDraftController controller { [this] {
        QuickDraftController::Services s;
        s.model = &model;
        s.editors = &editors;
        s.clock = &clock;
        s.defaults = defaults;
        s.talkKeyName = QStringLiteral("fn");
        return s;
    }() };
};

TEST_F(QuickDraftControllerTest, TheSameDraftComesBackWithinTwoMinutes)
{
    controller.show(std::nullopt, false, nullptr);
    ASSERT_TRUE(controller.window());
    EXPECT_TRUE(controller.isShown());
    const QUuid first = model.current().id;
    model.setText(QStringLiteral("Remember the milk"), model.currentId());
    controller.putAway();
    EXPECT_FALSE(controller.isShown());
    EXPECT_EQ(store->files.size(), 1u); // put away: saved at once

    clock.advance(30s);
    controller.show(std::nullopt, false, nullptr);
    EXPECT_EQ(model.current().id, first);

    controller.putAway();
    clock.advance(3min);
    controller.show(std::nullopt, false, nullptr);
    EXPECT_NE(model.current().id, first);
    EXPECT_TRUE(model.currentText().isEmpty());

    // A blank draft stays even after the two minutes.
    const QUuid blank = model.current().id;
    controller.putAway();
    clock.advance(3min);
    controller.show(std::nullopt, false, nullptr);
    EXPECT_EQ(model.current().id, blank);
}

// Prepared at a quiet moment: the panel is made and drawn once, but neither shown nor given a
// draft, and nothing in it ticks; the show then brings up that same panel, and preparing again
// changes nothing.
TEST_F(QuickDraftControllerTest, APreparedPanelIsTheOneTheShowBringsUp)
{
    const test::RenderedFrames frames;
    controller.prepare();
    // The editor asks for the focus once the event loop turns.
    QCoreApplication::processEvents();
    QuickDraftWindow* prepared = controller.window();
    ASSERT_TRUE(prepared);
    EXPECT_FALSE(prepared->isVisible());
    EXPECT_TRUE(model.currentText().isEmpty());
    EXPECT_TRUE(store->files.empty());
    EXPECT_FALSE(prepared->contentItem()->childItems().isEmpty());
    EXPECT_NE(prepared->handle(), nullptr) << "its platform window made";
    EXPECT_EQ(frames.of(prepared), 1) << "drawn once while hidden";
    EXPECT_EQ(prepared->panelFrame(prepared->geometry()).size(), QuickDraftPlacement::normalSize)
        << "at the size it shows";
    EXPECT_EQ(test::runningClocks(*prepared), "");
    // A focused editor would blink its cursor, twice a second, in the hidden panel.
    EXPECT_EQ(prepared->activeFocusItem(), nullptr)
        << prepared->activeFocusItem()->metaObject()->className();

    controller.show(std::nullopt, false, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.window(), prepared);
    EXPECT_TRUE(controller.isShown());
    ASSERT_TRUE(prepared->activeFocusItem());
    EXPECT_EQ(prepared->activeFocusItem()->objectName(), QStringLiteral("draftEditor"));
    model.setText(QStringLiteral("Call the plumber"), model.currentId());
    controller.prepare();
    EXPECT_EQ(controller.window(), prepared);
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(model.currentText(), QStringLiteral("Call the plumber"));
    controller.putAway();
    QCoreApplication::processEvents();
    EXPECT_EQ(test::runningClocks(*prepared), "");
}

TEST_F(QuickDraftControllerTest, ADraftOpenedElsewhereMeansANewOne)
{
    Draft other(QUuid::createUuid(), QStringLiteral("Another"), clock.now().addDays(-1));
    store->files[other.id] = other;
    controller.show(std::nullopt, false, nullptr);
    model.newDraft();
    model.setText(QStringLiteral("Typed here"), model.currentId());
    const QUuid typed = model.current().id;
    controller.putAway();
    model.select(other.id); // the dictation controller opens another draft
    clock.advance(10s);
    controller.show(std::nullopt, false, nullptr);
    EXPECT_NE(model.current().id, typed);
    EXPECT_NE(model.current().id, other.id);

    // Asked for by identifier, or fresh, whatever the clock says.
    controller.show(typed, false, nullptr);
    EXPECT_EQ(model.current().id, typed);
    controller.show(std::nullopt, true, nullptr);
    EXPECT_TRUE(model.currentText().isEmpty());
}

// An answer's source link names a draft: only a stored one opens, in the form the links
// write (upper case, no braces); any other id leaves the panel and the open draft alone.
TEST_F(QuickDraftControllerTest, ASourceLinkOpensOnlyAStoredDraft)
{
    Draft older(QUuid::createUuid(), QStringLiteral("Older notes"), clock.now().addDays(-2));
    Draft cited(QUuid::createUuid(), QStringLiteral("The cited plan"), clock.now().addDays(-1));
    store->files[older.id] = older;
    store->files[cited.id] = cited;
    model.newDraft(); // open, blank and never written
    const QUuid unsaved = model.current().id;
    const qint64 focus = model.focusRequest();

    const QString notStored[] = { QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
        unsaved.toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("not-an-id"), QString(),
        QUuid().toString() };
    for (const QString& id : notStored) {
        EXPECT_FALSE(controller.showStored(id, nullptr)) << qPrintable(id);
        EXPECT_FALSE(controller.window()) << qPrintable(id);
        EXPECT_EQ(model.current().id, unsaved) << qPrintable(id);
        EXPECT_EQ(model.focusRequest(), focus) << qPrintable(id);
    }

    EXPECT_TRUE(controller.showStored(cited.id.toString(QUuid::WithoutBraces).toUpper(), nullptr));
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(model.current().id, cited.id);
    EXPECT_EQ(model.currentText(), QStringLiteral("The cited plan"));
    EXPECT_GT(model.focusRequest(), focus);
}

TEST_F(QuickDraftControllerTest, ExpandingAndBackKeepsTheFrame)
{
    controller.show(std::nullopt, false, nullptr);
    ASSERT_TRUE(controller.window());
    const QRect before = controller.window()->geometry();
    controller.toggleExpanded();
    EXPECT_TRUE(controller.expanded());
    EXPECT_GT(controller.window()->width(), before.width());
    controller.toggleExpanded();
    EXPECT_FALSE(controller.expanded());
    EXPECT_EQ(controller.window()->geometry(), before);

    // Hidden while expanded: shown again at the normal size.
    controller.toggleExpanded();
    controller.putAway();
    controller.show(std::nullopt, false, nullptr);
    EXPECT_FALSE(controller.expanded());
    QuickDraftWindow* window = controller.window();
    EXPECT_EQ(window->panelFrame(window->geometry()).size(), QuickDraftPlacement::normalSize);
}

TEST_F(QuickDraftControllerTest, ShortcutKeysSplitAtPlus)
{
    struct Case
    {
        const char* text;
        QStringList keys;
    };
    const Case cases[] = {
        { "Ctrl+Alt+N", { "Ctrl", "Alt", "N" } },
        { "Ctrl++", { "Ctrl", "+" } },
        { "", { "Set a shortcut" } },
    };
    for (const Case& c : cases) {
        controller.setShortcutText(QString::fromUtf8(c.text));
        EXPECT_EQ(controller.shortcutKeys(), c.keys) << c.text;
    }
}

} // namespace
} // namespace lumavert
