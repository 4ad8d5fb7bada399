#include "core/input/AccessibleTextInserter.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiFocusEvents.h"
#include "platform/linux/AtspiTextSelection.h"
#include "platform/linux/AtspiWindowTree.h"
#include "tests/support/DesktopField.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;
using Element = Accessibility::Element;

Element standInField(const QString& service)
{
    return { service, QStringLiteral("/standin/field") };
}

// Applications on the AT-SPI bus that fail as real ones did when asked the wrong way (see the
// helper): each is found through the registry, its process named the active one.
class AtspiStandInTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        if (!hasDesktopSession())
            GTEST_SKIP() << "needs DISPLAY and a session bus (scripts/desktop-session)";
        accessibility = std::make_shared<AtspiAccessibility>();
        ASSERT_TRUE(accessibility->isConnected()) << "no AT-SPI bus";
    }

    std::unique_ptr<DesktopField> start(const char* mode)
    {
        auto standIn = std::make_unique<DesktopField>(
            QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/atspi_standin.py"),
            QStringList { QString::fromLatin1(mode) });
        EXPECT_TRUE(standIn->isReady());
        if (!standIn->isReady())
            return nullptr;
        const qint32 pid = qint32(standIn->pid());
        accessibility->setActiveProcess([pid] { return pid; });
        AtspiWindowTree tree;
        EXPECT_TRUE(spinUntil([&] {
            application = tree.application(pid, 1500ms);
            return application.has_value();
        })) << "the stand-in never showed on the bus";
        return application ? std::move(standIn) : nullptr;
    }

    template<typename T> T run(QCoro::Task<T>&& task) { return QCoro::waitFor(std::move(task)); }

    std::shared_ptr<AtspiAccessibility> accessibility;
    std::optional<Element> application;
};

// GTK 4.8 answers GetText(0, -1) with nothing (every re-check then read "unchanged" and the
// caret 0, and an entry took each dictation twice); ATK bridges die on an insertion length of -1.
// Every reader and writer passes the counted end and the length in bytes.
TEST_F(AtspiStandInTest, everyTextCallPassesRealLengthsAndOffsets)
{
    auto standIn = start("--strict");
    ASSERT_TRUE(standIn);
    const Element field = standInField(application->service);
    ASSERT_EQ(standIn->ask(QStringLiteral("set Hello, wörld")), QStringLiteral("ok"));

    EXPECT_EQ(accessibility->focusedElement(1500ms), field);
    const auto read = accessibility->focusedText(1500ms);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value, QStringLiteral("Hello, wörld"));
    EXPECT_EQ(read->selection, (Accessibility::Range { 12, 0 }));
    EXPECT_EQ(accessibility->value(field, 1500ms), QStringLiteral("Hello, wörld"));
    AtspiAccessibilityReader reader;
    EXPECT_EQ(reader.text(field, 0, -1, 1500ms), QStringLiteral("Hello, wörld"));
    EXPECT_EQ(reader.text(field, 7, -1, 1500ms), QStringLiteral("wörld"));
    AtspiWindowTree tree;
    const auto attributes = tree.attributes(field, 1500ms);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->value, QStringLiteral("Hello, wörld"));
    AtspiTextSelection selection(nullptr);
    EXPECT_EQ(selection.text(field, { 7, 5 }, 1500ms), QStringLiteral("wörld"));

    // Writes with an emoji and an accent: bytes, code points and UTF-16 units all differ.
    std::optional<QString> after;
    ASSERT_TRUE(accessibility->replaceSelection(*read, QStringLiteral(" 🎉 é"), after, 1500ms));
    EXPECT_EQ(after, QStringLiteral("Hello, wörld 🎉 é"));
    ASSERT_TRUE(accessibility->replaceText(field, { 7, 5 }, QStringLiteral("world"), 1500ms));
    ASSERT_TRUE(accessibility->insertAt(field, 17, QStringLiteral("!"), 1500ms));
    EXPECT_EQ(standIn->ask(QStringLiteral("text")), QStringLiteral("Hello, world 🎉 é!"));
    AccessibleTextInserter inserter(*accessibility);
    EXPECT_EQ(run(inserter.insert(
                  QStringLiteral(" Done 🎉."), qint32(standIn->pid()), std::nullopt, false)),
        AccessibleTextInserter::Result::landed);
    EXPECT_EQ(standIn->ask(QStringLiteral("text")), QStringLiteral("Hello, world 🎉 é! Done 🎉."));
    ASSERT_TRUE(AccessibleTextInserter::lastReceipt());
    EXPECT_EQ(
        AccessibleTextInserter::lastReceipt()->after, QStringLiteral("Hello, world 🎉 é! Done 🎉."));
    EXPECT_TRUE(standIn->isRunning());

    // The calls that were sent before, as the stand-in takes them.
    AtspiBus bus(QStringLiteral("lumavert-standin-test"), AtspiBus::addressFromSession());
    const auto whole
        = bus.call(field, Atspi::textInterface, QStringLiteral("GetText"), { 0, -1 }, 1500ms);
    ASSERT_TRUE(whole && !whole->isEmpty());
    EXPECT_EQ(whole->constFirst().toString(), QString()) << "the stand-in is not as GTK 4.8";
    EXPECT_FALSE(bus.call(field, QStringLiteral("org.a11y.atspi.EditableText"),
        QStringLiteral("InsertText"), { 0, QStringLiteral("x"), -1 }, 1500ms));
    EXPECT_TRUE(spinUntil([&] { return !standIn->isRunning(); }))
        << "the stand-in survived the length -1";
}

// Firefox answers true to an insertion and a deletion it ignores: a caret then moved after the
// "inserted" text took the selection away, and the paste that followed landed beside the text it
// was to replace ("Notes Notes.go here."). Neither write moves the caret of such a field.
TEST_F(AtspiStandInTest, aFieldThatIgnoresWritesKeepsItsSelectionForThePaste)
{
    auto standIn = start("--deaf");
    ASSERT_TRUE(standIn);
    const Element field = standInField(application->service);
    ASSERT_EQ(standIn->ask(QStringLiteral("set Notes go here.")), QStringLiteral("ok"));
    ASSERT_EQ(standIn->ask(QStringLiteral("select 0 14")), QStringLiteral("ok"));
    const auto read = accessibility->focusedText(1500ms);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->selection, (Accessibility::Range { 0, 14 }));

    std::optional<QString> after;
    EXPECT_TRUE(accessibility->replaceSelection(*read, QStringLiteral("Notes."), after, 1500ms));
    EXPECT_EQ(after, QStringLiteral("Notes go here."));
    EXPECT_EQ(standIn->ask(QStringLiteral("selection")), QStringLiteral("0 14"));
    EXPECT_TRUE(accessibility->replaceText(field, { 0, 5 }, QStringLiteral("Other"), 1500ms));
    EXPECT_EQ(standIn->ask(QStringLiteral("selection")), QStringLiteral("0 14"));
    EXPECT_EQ(standIn->ask(QStringLiteral("text")), QStringLiteral("Notes go here."));
}

// An application whose sheet of millions of cells manages its descendants spun and grew without
// end once its children were listed. The walks take the selected cell instead, and still list
// the rows of a short list that manages its own.
TEST_F(AtspiStandInTest, aSheetThatManagesItsDescendantsIsNeverListed)
{
    auto standIn = start("--sheet");
    ASSERT_TRUE(standIn);
    const Element sheet { application->service, QStringLiteral("/standin/sheet") };
    const Element cell = standInField(application->service);

    EXPECT_EQ(accessibility->focusedElement(1500ms), cell);
    AtspiWindowTree tree;
    EXPECT_EQ(tree.focusedElement(*application, 1500ms), cell);
    const auto attributes = tree.attributes(sheet, 1500ms);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->children, QList<Element> { cell });
    AtspiAccessibilityReader reader;
    EXPECT_EQ(reader.focusedElement(*application, 1500ms), cell);
    EXPECT_EQ(reader.children(sheet, 1500ms), QList<Element> { cell });
    const auto rows
        = reader.children({ application->service, QStringLiteral("/standin/list") }, 1500ms);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 3);
    // Answered at once: the stand-in never started on its cells.
    EXPECT_EQ(standIn->ask(QStringLiteral("listed"), 3000), QStringLiteral("0"));
}

// Qt 5 marks focused every widget whose focus proxy holds the focus: in Kate a side panel's tab
// comes first in tree order, then a filler, the text view the sixth below it. The one that takes
// text is the focused element.
TEST_F(AtspiStandInTest, amongSeveralFocusedElementsTheOneThatTakesTextIsChosen)
{
    auto standIn = start("--qt5");
    ASSERT_TRUE(standIn);
    const Element view = standInField(application->service);
    EXPECT_EQ(accessibility->focusedElement(1500ms), view);
    AtspiWindowTree tree;
    EXPECT_EQ(tree.focusedElement(*application, 1500ms), view);
    AtspiAccessibilityReader reader;
    EXPECT_EQ(reader.focusedElement(*application, 1500ms), view);

    // Qt tells of the tab's focus too, after the text view's.
    AtspiBus bus(QStringLiteral("lumavert-standin-test"), AtspiBus::addressFromSession());
    AtspiFocusEvents heard(bus.connection());
    const Element tab { application->service, QStringLiteral("/standin/tab") };
    ASSERT_EQ(standIn->ask(QStringLiteral("focus /standin/tab")), QStringLiteral("ok"));
    ASSERT_TRUE(spinUntil([&] { return heard.lastFocused() == tab; }));
    // Once this process has heard it as well, the text view is still the one taken.
    EXPECT_FALSE(spinUntil(
        [&] {
            const auto read = accessibility->focusedText(1500ms);
            return !read || read->element != view || accessibility->focusedElement(1500ms) != view;
        },
        1000));
}

// A tree of tens of thousands with nothing focused: every search of it stops at the one bound,
// whichever reader walks and however many passes it makes.
TEST_F(AtspiStandInTest, aWalkStopsAtTheSharedBound)
{
    auto standIn = start("--wide");
    ASSERT_TRUE(standIn);
    const auto looked = [&] { return standIn->ask(QStringLiteral("looked")).toInt(); };
    const auto searches = std::vector<std::function<void()>> {
        [&] { EXPECT_FALSE(accessibility->focusedElement(1500ms)); },
        [&] { EXPECT_FALSE(AtspiWindowTree().focusedElement(*application, 1500ms)); },
        [&] { EXPECT_FALSE(AtspiAccessibilityReader().focusedElement(*application, 1500ms)); },
    };
    for (const auto& search : searches) {
        const int before = looked();
        search();
        EXPECT_LE(looked() - before, AtspiWalk::elementLimit + 2);
        EXPECT_GT(looked() - before, 0);
    }
}

// An object of this process on the AT-SPI bus, served by this thread: while a search blocks the
// thread it cannot answer, as Lumavert's own windows could not while it searched for the focus.
class OwnObject final : public QDBusVirtualObject
{
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        asked << message.interface() + QLatin1Char('.') + message.member();
        return false;
    }
    QString introspect(const QString&) const override { return {}; }
    QStringList asked;
};

TEST(AtspiOwnProcess, SearchesNeverAskThisProcess)
{
    if (!hasDesktopSession())
        GTEST_SKIP() << "needs DISPLAY and a session bus (scripts/desktop-session)";
    const QString address = AtspiBus::addressFromSession();
    ASSERT_FALSE(address.isEmpty());
    QDBusConnection own = QDBusConnection::connectToBus(address, QStringLiteral("own-object"));
    ASSERT_TRUE(own.isConnected());
    OwnObject object;
    ASSERT_TRUE(own.registerVirtualObject(Atspi::rootPath, &object));
    QDBusMessage embed = QDBusMessage::createMethodCall(Atspi::registryService, Atspi::rootPath,
        QStringLiteral("org.a11y.atspi.Socket"), QStringLiteral("Embed"));
    QDBusArgument plug;
    plug.beginStructure();
    plug << own.baseService() << QDBusObjectPath(Atspi::rootPath);
    plug.endStructure();
    embed.setArguments({ QVariant::fromValue(plug) });
    ASSERT_EQ(own.call(embed, QDBus::Block, 3000).type(), QDBusMessage::ReplyMessage);
    AtspiBus bus(QStringLiteral("lumavert-own-test"), address);
    ASSERT_TRUE(spinUntil([&] {
        return bus.children({ Atspi::registryService, Atspi::rootPath }, 1500ms)
            .value_or(QList<Element> {})
            .contains(Element { own.baseService(), Atspi::rootPath });
    }));

    // Whatever the registry asks on its own when the object comes is not the searches'.
    QCoreApplication::processEvents();
    object.asked.clear();
    LogLines log;
    AtspiAccessibility accessibility;
    for (const auto active : { std::optional<qint32>(),
             std::optional<qint32>(qint32(QCoreApplication::applicationPid())) }) {
        accessibility.setActiveProcess([active] { return active; });
        EXPECT_FALSE(accessibility.focusedElement(1500ms));
        EXPECT_FALSE(accessibility.focusedText(1500ms));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(object.asked, QStringList());
    EXPECT_TRUE(log.lines().filter(QStringLiteral("did not answer")).isEmpty())
        << log.lines().join(QLatin1Char('\n')).toStdString();
    own.unregisterObject(Atspi::rootPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("own-object"));
}

} // namespace
} // namespace lumavert::test
