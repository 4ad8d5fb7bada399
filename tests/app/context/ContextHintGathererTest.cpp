#include "app/context/ContextHintGatherer.h"

#include "app/context/CodeIndex.h"
#include "app/context/HintSources.h"
#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/support/Gate.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Node = FakeAccessibilityReader::Node;
using Role = Accessibility::Role;
using Selection = AccessibilityReader::Selection;
using WindowRead = ContextHintGatherer::WindowRead;

constexpr qint32 pid = 4242;

using test::Gate;

class ContextHintGathererTest : public ::testing::Test
{
protected:
    ContextHintGathererTest()
    {
        workspace->add({ pid, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text") });
    }

    // An application with one window and, when `fieldRole` is given, one focused field.
    void addApplication(const std::optional<QString>& title, const std::optional<QString>& text,
        std::optional<Selection> selection, Role fieldRole = Role::textField)
    {
        Node app;
        app.pid = pid;
        app.children = QStringList { QStringLiteral("window") };
        app.focusedWindow = QStringLiteral("window");
        app.focusedElement = QStringLiteral("field");
        reader->add(QStringLiteral("app"), app);
        Node window;
        window.role = Role::window;
        window.name = title;
        window.children = QStringList { QStringLiteral("field") };
        reader->add(QStringLiteral("window"), window);
        Node field;
        field.role = fieldRole;
        field.text = text;
        field.selection = selection;
        field.parent = QStringLiteral("window");
        reader->add(QStringLiteral("field"), field);
    }

    ContextHintGatherer::Dependencies dependencies()
    {
        ContextHintGatherer::Dependencies d;
        d.reader = reader;
        d.workspace = workspace;
        d.clock = &clock;
        d.codeIndex = &codeIndex;
        d.sources = &sources;
        d.calendarNames = [this] { return calendar; };
        d.isEnabled = [this] { return enabled; };
        d.blockedTerms = [this] { return blocked; };
        d.vocabulary = [this] { return vocabulary; };
        d.userName = QStringLiteral("tester");
        d.isOrdinaryWord = [](const QString&) { return false; };
        d.loadOrdinaryWords = [] {};
        return d;
    }

    DictationContext context(bool terminal = false) const
    {
        DictationContext c;
        c.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
        c.targetPID = pid;
        c.terminal = terminal;
        return c;
    }

    QStringList await(const SharedTask<QStringList>& task)
    {
        EXPECT_TRUE(test::spinUntil([&] { return task.isReady(); }, 3000));
        return task.peek().value_or(QStringList { QStringLiteral("<unfinished>") });
    }

    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    FakeClock clock;
    QTemporaryDir home;
    CodeIndex codeIndex { CodeIndex::Dependencies {
        home.path(), { home.path() + "/Documents" }, &clock, {} } };
    HintSources sources;
    QStringList calendar;
    QStringList blocked;
    QStringList vocabulary;
    bool enabled = true;
};

TEST_F(ContextHintGathererTest, NothingIsStartedWhereNothingMayBeRead)
{
    addApplication(QStringLiteral("Notes"), QStringLiteral("Ask Marguerite"), Selection { 14, 14 });
    ContextHintGatherer gatherer(dependencies());

    struct Case
    {
        const char* what;
        std::function<void(DictationContext&)> change;
        bool hintsOff = false;
    };
    const Case cases[] = {
        { "hints switched off", [](DictationContext&) {}, true },
        { "no target process", [](DictationContext& c) { c.targetPID.reset(); } },
        { "a password manager by its desktop-file id",
            [](DictationContext& c) {
                c.targetAppBundleID = QStringLiteral("org.keepassxc.KeePassXC");
            } },
        { "a password manager by its macOS identifier",
            [](DictationContext& c) {
                c.targetAppBundleID = QStringLiteral("com.bitwarden.desktop");
            } },
        { "the keyring, with a .desktop ending",
            [](DictationContext& c) {
                c.targetAppBundleID = QStringLiteral("org.gnome.seahorse.Application.desktop");
            } },
    };
    for (const Case& item : cases) {
        enabled = !item.hintsOff;
        DictationContext c = context();
        item.change(c);
        EXPECT_FALSE(gatherer.gather(c).has_value()) << item.what;
    }
    EXPECT_EQ(reader->callCount(), 0);
}

TEST_F(ContextHintGathererTest, MergesTheSourcesAndRecordsWhereEachHintCameFrom)
{
    addApplication(QStringLiteral("Lunch with Marguerite"),
        QStringLiteral("We could ask Bartholomew about it. "), Selection { 35, 35 });
    calendar = { QStringLiteral("Ingrid Vasquez"), QStringLiteral("marguerite") };
    vocabulary = { QStringLiteral("Bartholomew") };
    ContextHintGatherer gatherer(dependencies());

    auto task = gatherer.gather(context());
    ASSERT_TRUE(task);
    const QStringList terms = await(*task);
    // The title comes first; the dictionary's words and a repeat in another case are left out.
    EXPECT_EQ(
        terms, (QStringList { QStringLiteral("Marguerite"), QStringLiteral("Ingrid Vasquez") }));
    const auto recorded = sources.sources(terms + QStringList { QStringLiteral("Bartholomew") });
    EXPECT_EQ(recorded.value(QStringLiteral("Marguerite")), QStringLiteral("title"));
    EXPECT_EQ(recorded.value(QStringLiteral("Ingrid Vasquez")), QStringLiteral("calendar"));
    EXPECT_FALSE(recorded.contains(QStringLiteral("Bartholomew")));
}

TEST_F(ContextHintGathererTest, BlockedTermsAreNeverHints)
{
    addApplication(QStringLiteral("Lunch with Marguerite"), std::nullopt, std::nullopt);
    blocked = { QStringLiteral("MARGUERITE") };
    ContextHintGatherer gatherer(dependencies());
    auto task = gatherer.gather(context());
    ASSERT_TRUE(task);
    EXPECT_TRUE(await(*task).isEmpty());
}

TEST_F(ContextHintGathererTest, APrivateWindowGivesNothingAndKeepsThePreviousSources)
{
    sources.record({ { QStringLiteral("Earlier"), ContextHints::Source::field } });
    addApplication(
        QStringLiteral("Marguerite's page — Private Browsing"), std::nullopt, std::nullopt);
    calendar = { QStringLiteral("Ingrid Vasquez") };
    ContextHintGatherer gatherer(dependencies());
    auto task = gatherer.gather(context());
    ASSERT_TRUE(task);
    EXPECT_TRUE(await(*task).isEmpty());
    EXPECT_EQ(sources.sources({ QStringLiteral("Earlier") }).value(QStringLiteral("Earlier")),
        QStringLiteral("field"));
}

TEST_F(ContextHintGathererTest, AFrozenApplicationLeavesOnlyTheCalendarByTheDeadline)
{
    addApplication(QStringLiteral("Lunch with Marguerite"), std::nullopt, std::nullopt);
    calendar = { QStringLiteral("Ingrid Vasquez") };
    auto gate = std::make_shared<Gate>();
    reader->onCall = [gate](const auto&) { gate->wait(); };
    {
        ContextHintGatherer gatherer(dependencies());
        auto task = gatherer.gather(context());
        ASSERT_TRUE(task);
        ASSERT_TRUE(gate->hasWaiter());
        QCoreApplication::processEvents();
        EXPECT_FALSE(task->isReady());
        clock.advance(ContextHintGatherer::readDeadline - 1ms);
        QCoreApplication::processEvents();
        EXPECT_FALSE(task->isReady());
        clock.advance(1ms);
        EXPECT_EQ(await(*task), (QStringList { QStringLiteral("Ingrid Vasquez") }));
        // The late read ends on its queue and changes nothing.
        gate->open();
    }
    EXPECT_EQ(sources.sources({ QStringLiteral("Marguerite") }).size(), 0);
}

TEST_F(ContextHintGathererTest, EveryQueryHasTheShortTimeout)
{
    addApplication(QStringLiteral("Notes"), QStringLiteral("Hello there"), Selection { 5, 5 });
    ContextHintGatherer gatherer(dependencies());
    gatherer.readWindowNow(pid, true);
    ASSERT_FALSE(reader->timeouts().empty());
    for (const auto timeout : reader->timeouts())
        EXPECT_EQ(timeout, ContextHintGatherer::messagingTimeout);
}

QString repeated(const QString& piece, int codePoints)
{
    QString text;
    while (text.toUcs4().size() < codePoints)
        text += piece;
    return text;
}

TEST_F(ContextHintGathererTest, ReadsTheTextAroundTheCaret)
{
    const QString alphabet = QStringLiteral("abcdefghij");
    const QString long3000 = repeated(alphabet, 3000);
    const QString long5000 = repeated(alphabet, 5000);
    struct Case
    {
        const char* what;
        QString text;
        std::optional<Selection> selection;
        bool partialFails = false;
        std::optional<QString> field;
        std::optional<QString> after;
    };
    const QString emoji = QStringLiteral("Hi 😀 Jolanta, see 🎉 you");
    const Case cases[] = {
        { "caret in the middle", QStringLiteral("Hello Ravi, thanks"), Selection { 10, 10 }, false,
            QStringLiteral("Hello Ravi"), QStringLiteral(", thanks") },
        { "a selection is neither side", QStringLiteral("one two three"), Selection { 4, 7 }, false,
            QStringLiteral("one "), QStringLiteral(" three") },
        { "offsets count code points: an emoji before the caret", emoji, Selection { 12, 12 },
            false, QStringLiteral("Hi 😀 Jolanta"), QStringLiteral(", see 🎉 you") },
        { "no caret reads as the start", QStringLiteral("short"), std::nullopt, false,
            QStringLiteral("short"), QStringLiteral("short") },
        { "caret at 0 in 3,000 characters: first 2,000 after, last 2,000 as the field", long3000,
            Selection { 0, 0 }, false, long3000.right(2000), long3000.left(2000) },
        { "at most 2,000 before the caret", long5000, Selection { 4500, 4500 }, false,
            long5000.mid(2500, 2000), long5000.mid(4500) },
        { "unreadable before the caret at 10, short field: its end as the field", long3000,
            Selection { 10, 10 }, true, long3000.right(2000), std::nullopt },
        { "unreadable before the caret at 10, long field: nothing", long5000, Selection { 10, 10 },
            true, std::nullopt, std::nullopt },
    };
    for (const Case& item : cases) {
        addApplication(QStringLiteral("Notes"), item.text, item.selection);
        reader->update(QStringLiteral("field"),
            [&](Node& node) { node.partialTextFails = item.partialFails; });
        ContextHintGatherer gatherer(dependencies());
        const WindowRead read = gatherer.readWindowNow(pid, true);
        EXPECT_EQ(read.title, QStringLiteral("Notes")) << item.what;
        EXPECT_EQ(read.field, item.field) << item.what;
        EXPECT_EQ(read.after, item.after) << item.what;
    }
}

TEST_F(ContextHintGathererTest, APasswordFieldAndATerminalGiveOnlyTheTitleAndDocument)
{
    struct Case
    {
        const char* what;
        Role role;
        bool readField;
    };
    const Case cases[] = {
        { "password field", Role::passwordText, true },
        { "terminal", Role::terminal, false },
    };
    for (const Case& item : cases) {
        addApplication(QStringLiteral("Vault"), QStringLiteral("hunter2 Secret"),
            Selection { 7, 7 }, item.role);
        reader->update(QStringLiteral("window"),
            [](Node& node) { node.document = QStringLiteral("file:///srv/code/app/main.cpp"); });
        ContextHintGatherer gatherer(dependencies());
        const WindowRead read = gatherer.readWindowNow(pid, item.readField);
        EXPECT_EQ(read,
            (WindowRead { QStringLiteral("Vault"), std::nullopt, std::nullopt,
                QStringLiteral("/srv/code/app/main.cpp") }))
            << item.what;
        EXPECT_FALSE(reader->textReads().contains(QStringLiteral("field"))) << item.what;
    }
}

TEST_F(ContextHintGathererTest, APrivateApplicationIsNotReadByAnyCaller)
{
    addApplication(QStringLiteral("Vault"), QStringLiteral("secret"), Selection { 3, 3 });
    workspace->add({ pid, QStringLiteral("com.bitwarden.desktop"), QStringLiteral("Bitwarden") });
    ContextHintGatherer gatherer(dependencies());
    EXPECT_EQ(gatherer.readWindowNow(pid, true), WindowRead {});
    EXPECT_EQ(reader->callCount(), 0);
}

TEST_F(ContextHintGathererTest, OnlyLocalDocumentsNameAFile)
{
    struct Case
    {
        QString location;
        std::optional<QString> path;
    };
    const Case cases[] = {
        { QStringLiteral("file:///home/ana/src/x.rs"), QStringLiteral("/home/ana/src/x.rs") },
        { QStringLiteral("/home/ana/src/y.rs"), QStringLiteral("/home/ana/src/y.rs") },
        { QStringLiteral("https://example.com/srv/code/z.rs"), std::nullopt },
        { QStringLiteral("relative/z.rs"), std::nullopt },
    };
    for (const Case& item : cases) {
        addApplication(QStringLiteral("Editor"), std::nullopt, std::nullopt);
        reader->update(
            QStringLiteral("window"), [&](Node& node) { node.document = item.location; });
        ContextHintGatherer gatherer(dependencies());
        EXPECT_EQ(gatherer.readWindowNow(pid, false).document, item.path)
            << item.location.toStdString();
    }
}

TEST_F(ContextHintGathererTest, CodeTermsComeOnceTheProjectIsScanned)
{
    const QString project = home.path() + QStringLiteral("/work/parser");
    ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/.git")));
    ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/src")));
    for (const char* name : { "src/TokenStream.rs", "src/SyntaxTree.rs", "src/main.rs" }) {
        QFile file(project + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    addApplication(QStringLiteral("main.rs"), std::nullopt, std::nullopt);
    reader->update(QStringLiteral("window"),
        [&](Node& node) { node.document = project + QStringLiteral("/src/main.rs"); });
    ContextHintGatherer gatherer(dependencies());

    auto first = gatherer.gather(context(true));
    ASSERT_TRUE(first);
    EXPECT_TRUE(await(*first).isEmpty());
    codeIndex.waitForScans();
    auto second = gatherer.gather(context(true));
    ASSERT_TRUE(second);
    QStringList terms = await(*second);
    terms.sort();
    EXPECT_EQ(terms, (QStringList { QStringLiteral("SyntaxTree"), QStringLiteral("TokenStream") }));
    EXPECT_EQ(sources.sources(terms).value(QStringLiteral("SyntaxTree")), QStringLiteral("code"));
}

TEST_F(ContextHintGathererTest, WarmUpLoadsTheWordListsLater)
{
    std::atomic<bool> loaded = false;
    auto d = dependencies();
    d.loadOrdinaryWords = [&] { loaded = true; };
    ContextHintGatherer gatherer(d);
    gatherer.warmUp();
    QCoreApplication::processEvents();
    EXPECT_FALSE(loaded);
    clock.advance(ContextHintGatherer::warmUpDelay);
    EXPECT_TRUE(test::spinUntil([&] { return loaded.load(); }, 2000));
}

} // namespace
} // namespace lumavert
