#include "app/pill/StatusItemController.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktopAppearance.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

namespace lumavert {
namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The desktop's status-notifier watcher, as a panel would run it: items register with it.
// Lives on a thread of its own, since Qt asks it questions with blocking calls.
class Watcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        std::lock_guard lock(m_mutex);
        return m_items;
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // Qt passes its bus name; some items pass an object path on the sender's name.
        std::lock_guard lock(m_mutex);
        m_items << (service.startsWith(QLatin1Char('/')) ? message.service() : service);
    }
    void RegisterStatusNotifierHost(const QString&) { }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable std::mutex m_mutex;
    QStringList m_items;
};

// One entry of a dbusmenu layout.
struct MenuNode
{
    int id = 0;
    QVariantMap properties;
    std::vector<MenuNode> children;

    // The label as a panel shows it: "_" marks a mnemonic, "__" is an underscore.
    QString shownLabel() const
    {
        const QString label = properties.value(QStringLiteral("label")).toString();
        QString shown;
        for (qsizetype i = 0; i < label.size(); ++i) {
            if (label[i] == QLatin1Char('_') && i + 1 < label.size())
                ++i;
            shown += label[i];
        }
        return shown;
    }
    bool isSeparator() const
    {
        return properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
    }
    bool visible() const { return properties.value(QStringLiteral("visible"), true).toBool(); }
    QStringList labels() const
    {
        QStringList out;
        for (const MenuNode& child : children) {
            if (child.visible())
                out << (child.isSeparator() ? QStringLiteral("-") : child.shownLabel());
        }
        return out;
    }
    const MenuNode* child(const QString& label) const
    {
        for (const MenuNode& node : children) {
            if (node.shownLabel() == label)
                return &node;
        }
        return nullptr;
    }
};

MenuNode parseNode(const QDBusArgument& argument)
{
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.push_back(parseNode(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return condition();
}

class StatusItemTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            return;
        // Before the first tray icon: Qt looks for the watcher once per process.
        watcherThread = new QThread;
        watcherThread->start();
        watcher = new Watcher;
        watcher->moveToThread(watcherThread);
        std::atomic<bool> ready = false;
        QMetaObject::invokeMethod(watcher, [&] {
            QDBusConnection bus
                = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "test-watcher");
            bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher,
                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                    | QDBusConnection::ExportAllSignals);
            bus.registerService(watcherService);
            ready = true;
        });
        waitFor([&] { return ready.load(); });
    }

    void SetUp() override
    {
        if (!watcher)
            GTEST_SKIP() << "needs the private desktop session's bus";
    }

    static QDBusConnection bus() { return QDBusConnection(QStringLiteral("test-watcher")); }

    // Waits for the call's answer while this thread keeps serving the item.
    static QDBusMessage call(const QDBusMessage& message)
    {
        QDBusPendingCall pending = bus().asyncCall(message, 5000);
        waitFor([&] { return pending.isFinished(); });
        return pending.reply();
    }

    std::optional<MenuNode> layout(
        const QString& service, const QString& path, int id = 0, bool opening = true)
    {
        const QString interface = QStringLiteral("com.canonical.dbusmenu");
        if (opening) {
            QDBusMessage about
                = QDBusMessage::createMethodCall(service, path, interface, "AboutToShow");
            about << id;
            call(about);
            // The rebuild the opening asked for.
            waitFor([] { return false; }, 100);
        }
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, interface, "GetLayout");
        get << id << -1 << QStringList();
        const QDBusMessage reply = call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return std::nullopt;
        return parseNode(reply.arguments().at(1).value<QDBusArgument>());
    }

    static QString menuPath(const QString& service)
    {
        QDBusMessage get
            = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
        const QDBusMessage reply = call(get);
        if (reply.arguments().isEmpty())
            return {};
        return reply.arguments()
            .first()
            .value<QDBusVariant>()
            .variant()
            .value<QDBusObjectPath>()
            .path();
    }

    void click(const QString& service, const QString& path, int id)
    {
        QDBusMessage event = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << uint(0);
        call(event);
        waitFor([] { return false; }, 100);
    }

    static inline QThread* watcherThread = nullptr;
    static inline Watcher* watcher = nullptr;
};

using Command = StatusItemController::Command;
using Update = StatusItemNeighbours::Update;

// What the neighbours answer when the menu opens, kept by the test.
struct Answers
{
    std::optional<QString> last {};
    bool paused = false;
    std::optional<QString> pauseLabel {};
    std::optional<QDateTime> meetingSince {};
    bool weeklyReport = false;
    std::optional<Update> update {};
};

class FakeNeighbours final : public StatusItemNeighbours
{
public:
    explicit FakeNeighbours(const Answers& answers)
        : m_answers(answers)
    {
    }
    std::optional<QString> lastTranscript() const override { return m_answers.last; }
    bool isPaused() const override { return m_answers.paused; }
    std::optional<QString> pauseLabel() const override { return m_answers.pauseLabel; }
    std::optional<QDateTime> meetingSince() const override { return m_answers.meetingSince; }
    bool hasWeeklyReport() const override { return m_answers.weeklyReport; }
    std::optional<Update> update() const override { return m_answers.update; }

private:
    const Answers& m_answers;
};

std::unique_ptr<StatusItemNeighbours> answering(const Answers& answers)
{
    return std::make_unique<FakeNeighbours>(answers);
}

// Every item's feature is there.
void fillAll(StatusItemController& controller)
{
    for (Command command : { Command::openHome, Command::openHistory, Command::openSettings,
             Command::openAbout, Command::pasteLast, Command::startHandsFree,
             Command::openWritingTools, Command::newDraft, Command::startMeeting,
             Command::stopMeeting, Command::openMeetingNotes, Command::openAskAI,
             Command::quickDraft, Command::transcribeFile, Command::readScreenText })
        controller.action(command)->setVisible(true);
}

QStringList labels(StatusItemController& controller)
{
    controller.buildMainMenu();
    QStringList out;
    for (const QAction* action : controller.menu()->actions())
        out << action->text();
    return out;
}

TEST_F(StatusItemTest, RegistersAndServesItsMenuOverDBus)
{
    FakeClock clock;
    // Every "&" and "_" of outside text shows as itself in the panel's menu.
    Answers answers;
    answers.last = QStringLiteral("R&D & Q&A notes_v2");
    int handsFree = 0;
    StatusItemController controller(answering(answers), clock);
    fillAll(controller);
    QObject::connect(
        controller.action(Command::startHandsFree), &QAction::triggered, [&] { ++handsFree; });

    ASSERT_TRUE(waitFor([&] { return !watcher->items().isEmpty(); })) << "never registered";
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    const QString service = watcher->items().last();
    const QString path = menuPath(service);
    ASSERT_FALSE(path.isEmpty());

    auto menu = layout(service, path);
    ASSERT_TRUE(menu);
    const QStringList expected { "Starting up…",
        QString::fromUtf8("\u201CR&D & Q&A notes_v2\u201D"), "Paste last dictation", "-",
        "Start hands-free dictation", "Writing tools", "Read text on screen…", "New draft",
        "Quick draft", "Take meeting notes", "Transcribe audio or video…", "-", "Open Lumavert",
        "Dictation history", "Settings…", "-", "Microphone", "Pause Lumavert", "-",
        "About Lumavert", "Quit Lumavert" };
    EXPECT_EQ(menu->labels(), expected);

    // The microphone submenu is filled when it opens.
    const MenuNode* microphone = menu->child("Microphone");
    ASSERT_TRUE(microphone);
    auto devices = layout(service, path, microphone->id);
    ASSERT_TRUE(devices);
    EXPECT_EQ(devices->labels(), QStringList { "No microphones found" });

    // A state change rebuilds the menu without it being opened.
    answers.meetingSince = clock.now();
    controller.setStatusLineText(QStringLiteral("Ready — hold Right Ctrl to dictate"));
    controller.meetingPhaseChanged();
    waitFor([] { return false; }, 200);
    menu = layout(service, path, 0, false);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->labels().first(), "Ready — hold Right Ctrl to dictate");
    EXPECT_TRUE(menu->labels().contains("Meeting notes…"));
    EXPECT_TRUE(menu->labels().contains("Ask Lumavert…"));
    EXPECT_TRUE(menu->labels().contains("Stop meeting notes"));

    // An empty last dictation shows neither of its two items.
    answers.last = QString();
    menu = layout(service, path);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->labels().contains("Paste last dictation"));

    const MenuNode* start = menu->child("Start hands-free dictation");
    ASSERT_TRUE(start);
    click(service, path, start->id);
    EXPECT_EQ(handsFree, 1);
}

TEST_F(StatusItemTest, ItemsWhoseFeatureIsNotThereAreLeftOut)
{
    struct Case
    {
        QString item;
        std::function<void(StatusItemController&, Answers&)> remove;
    };
    const auto hide = [](Command command) {
        return
            [command](StatusItemController& c, Answers&) { c.action(command)->setVisible(false); };
    };
    const Case cases[] = {
        { "Writing tools", hide(Command::openWritingTools) },
        { "Read text on screen…", hide(Command::readScreenText) },
        { "New draft", hide(Command::newDraft) },
        { "Quick draft", hide(Command::quickDraft) },
        { "Take meeting notes", hide(Command::startMeeting) },
        { "Transcribe audio or video…", hide(Command::transcribeFile) },
        { "Dictation history", hide(Command::openHistory) },
        { "Paste last dictation", hide(Command::pasteLast) },
        { "Check for updates…", [](StatusItemController&, Answers& a) { a.update.reset(); } },
    };
    FakeClock clock;
    for (const Case& c : cases) {
        Answers answers;
        answers.last = QStringLiteral("hello");
        answers.update = Update::none;
        StatusItemController whole(answering(answers), clock);
        fillAll(whole);
        const QStringList shown = labels(whole);
        EXPECT_TRUE(shown.contains(c.item)) << c.item.toStdString();
        Answers fewer = answers;
        StatusItemController without(answering(fewer), clock);
        fillAll(without);
        c.remove(without, fewer);
        EXPECT_FALSE(labels(without).contains(c.item)) << c.item.toStdString();
        EXPECT_EQ(labels(without).size(), shown.size() - 1) << c.item.toStdString();
    }

    // A clicked item reaches its neighbour, those that open a window once the menu has closed.
    StatusItemController controller({}, clock);
    fillAll(controller);
    controller.buildMainMenu();
    QStringList reached;
    QObject::connect(controller.action(Command::openWritingTools), &QAction::triggered,
        [&] { reached << "writing tools"; });
    QObject::connect(
        controller.action(Command::readScreenText), &QAction::triggered, &controller,
        [&] { reached << "read screen"; }, Qt::QueuedConnection);
    for (QAction* action : controller.menu()->actions()) {
        if (action->text() == "Writing tools" || action->text() == "Read text on screen…")
            action->trigger();
    }
    waitFor([&] { return reached.size() == 2; });
    EXPECT_EQ(reached, (QStringList { "writing tools", "read screen" }));
}

TEST_F(StatusItemTest, TheMenuFollowsTheNeighboursAnswers)
{
    struct Case
    {
        const char* what;
        Answers answers;
        QStringList shown;
        QStringList left;
    };
    const QStringList updates { "Restart to update", "Update available…", "Check for updates…" };
    const Case cases[] = {
        { "paused until a time",
            { .paused = true, .pauseLabel = QStringLiteral("Paused until 14:30") },
            { "Paused until 14:30", "Resume Lumavert" }, { "Starting up…", "Pause Lumavert" } },
        { "paused without a label", { .paused = true }, { "Starting up…", "Resume Lumavert" },
            { "Pause Lumavert" } },
        { "a label while not paused", { .pauseLabel = QStringLiteral("Paused") },
            { "Starting up…", "Pause Lumavert" }, { "Paused", "Resume Lumavert" } },
        { "an update ready", { .update = Update::ready }, { "Restart to update" },
            { "Update available…", "Check for updates…" } },
        { "an update available", { .update = Update::available }, { "Update available…" },
            { "Restart to update", "Check for updates…" } },
        { "no update", { .update = Update::none }, { "Check for updates…" },
            { "Restart to update", "Update available…" } },
        { "no updater", {}, {}, updates + QStringList { "Weekly report" } },
        { "a weekly report", { .weeklyReport = true }, { "Weekly report" }, {} },
    };
    FakeClock clock;
    for (const Case& c : cases) {
        StatusItemController controller(answering(c.answers), clock);
        controller.action(Command::openWeeklyReport)->setVisible(true);
        const QStringList shown = labels(controller);
        for (const QString& item : c.shown)
            EXPECT_TRUE(shown.contains(item)) << c.what << ": " << item.toStdString();
        for (const QString& item : c.left)
            EXPECT_FALSE(shown.contains(item)) << c.what << ": " << item.toStdString();
    }

    // A weekly report that can be opened stays out while its feature is not there.
    Answers report;
    report.weeklyReport = true;
    StatusItemController without(answering(report), clock);
    EXPECT_FALSE(labels(without).contains("Weekly report"));
}

TEST_F(StatusItemTest, TheMeetingItemStartsOrStopsAndOpensTheMeetings)
{
    FakeClock clock;
    Answers answers;
    StatusItemController controller(answering(answers), clock);
    fillAll(controller);
    QStringList reached;
    for (const auto& [command, name] : { std::pair(Command::startMeeting, "start"),
             std::pair(Command::stopMeeting, "stop"), std::pair(Command::openMeetings, "open") })
        QObject::connect(controller.action(command), &QAction::triggered,
            [&reached, name = name] { reached << name; });
    const auto click = [&](const QString& title) {
        for (QAction* action : controller.menu()->actions()) {
            if (action->text() == title) {
                action->trigger();
                return true;
            }
        }
        return false;
    };
    labels(controller);
    ASSERT_TRUE(click("Take meeting notes"));
    EXPECT_EQ(reached, (QStringList { "start", "open" }));
    answers.meetingSince = clock.now();
    labels(controller);
    reached.clear();
    ASSERT_TRUE(click("Stop meeting notes"));
    EXPECT_EQ(reached, (QStringList { "stop", "open" }));
    // The meeting ended while the menu was open: the item does what the moment asks.
    answers.meetingSince.reset();
    reached.clear();
    ASSERT_TRUE(click("Stop meeting notes"));
    EXPECT_EQ(reached, (QStringList { "start", "open" }));
}

TEST_F(StatusItemTest, CommandsWiredAfterTheMenuWasBuiltShowWithoutItOpening)
{
    // Some panels never say that the menu opens.
    FakeClock clock;
    StatusItemController controller({}, clock);
    const auto shown = [&](const QString& title) {
        const auto actions = controller.menu()->actions();
        return std::any_of(actions.begin(), actions.end(),
            [&](const QAction* action) { return action->text() == title; });
    };
    EXPECT_FALSE(shown("Open Lumavert"));
    EXPECT_TRUE(shown("Quit Lumavert"));
    controller.action(Command::openHome)->setVisible(true);
    EXPECT_TRUE(waitFor([&] { return shown("Open Lumavert"); }));
    controller.action(Command::openHome)->setVisible(false);
    EXPECT_TRUE(waitFor([&] { return !shown("Open Lumavert"); }));
}

TEST_F(StatusItemTest, AnimationRestartsOnlyOnRealChanges)
{
    FakeClock clock;
    StatusItemController controller({}, clock);
    controller.setState(StatusItemController::VisualState::listening);
    controller.animationTick();
    controller.animationTick();
    EXPECT_EQ(controller.frameIndex(), 2);
    // The same state again keeps the running animation.
    controller.setState(StatusItemController::VisualState::listening);
    EXPECT_EQ(controller.frameIndex(), 2);
    // Pausing stops it on the still mark at half opacity; resuming starts again at frame 0.
    controller.setPaused(true);
    EXPECT_EQ(controller.frameIndex(), 0);
    EXPECT_EQ(controller.currentLook().opacity, 0.5);
    controller.setState(StatusItemController::VisualState::attention);
    EXPECT_FALSE(controller.currentLook().dot);
    controller.setPaused(false);
    EXPECT_TRUE(controller.currentLook().dot);
}

TEST_F(StatusItemTest, TooltipCarriesTheMeetingTimerAndOnlyOwnWords)
{
    FakeClock clock;
    Answers answers;
    answers.last = QStringLiteral("<b>secret</b> words");
    std::optional<QDateTime>& since = answers.meetingSince;
    StatusItemController controller(answering(answers), clock);
    controller.setStatusLineText(QStringLiteral("Ready"));
    EXPECT_EQ(controller.trayIcon()->toolTip(), "Lumavert");

    // A start date in the future reads 0:00.
    since = clock.now().addSecs(30);
    controller.meetingPhaseChanged();
    waitFor([] { return false; }, 50);
    EXPECT_EQ(controller.trayIcon()->toolTip(), "Lumavert — taking meeting notes, 0:00");

    since = clock.now().addSecs(-3600);
    controller.meetingPhaseChanged();
    waitFor([] { return false; }, 50);
    EXPECT_EQ(controller.trayIcon()->toolTip(), "Lumavert — taking meeting notes, 1:00:00");
    EXPECT_FALSE(controller.trayIcon()->toolTip().contains("secret"));

    since.reset();
    controller.meetingPhaseChanged();
    waitFor([] { return false; }, 50);
    EXPECT_EQ(controller.trayIcon()->toolTip(), "Lumavert");
}

TEST_F(StatusItemTest, TheRestingMarkIsSymbolicAndFramesFollowTheDesktopsScheme)
{
    FakeClock clock;
    auto desktop = std::make_shared<FakeDesktopAppearance>();
    DesktopAppearance::install(desktop);
    StatusItemController controller({}, clock);
    // The panel recolours a symbolic icon it finds by name to its own text colour.
    EXPECT_EQ(controller.trayIcon()->icon().name(), StatusItemController::symbolicIconName);
    EXPECT_FALSE(controller.trayIcon()->icon().pixmap(QSize(16, 16)).isNull());

    // The moving frames are painted for the panel of the desktop's scheme, whatever the
    // application's own palette.
    controller.setState(StatusItemController::VisualState::attention);
    // The middle bar's colour; its edge is smoothed, so within a step of rounding.
    const auto inkOfTheMark = [&] {
        const QImage image = controller.trayIcon()->icon().pixmap(QSize(18, 18), 1.0).toImage();
        return image.pixelColor(9, 9);
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
            && std::abs(a.blue() - b.blue()) <= 3;
    };
    using Scheme = AppearanceFacts::ColorScheme;
    QPalette black = QGuiApplication::palette();
    black.setColor(QPalette::WindowText, Qt::black);
    QGuiApplication::setPalette(black);
    for (Scheme scheme : { Scheme::dark, Scheme::light, Scheme::noPreference }) {
        AppearanceFacts facts;
        facts.colorScheme = scheme;
        desktop->setFacts(facts);
        EXPECT_TRUE(near(inkOfTheMark(), StatusItemController::inkFor(scheme)))
            << int(scheme) << " " << inkOfTheMark().name().toStdString();
    }
    EXPECT_NE(StatusItemController::inkFor(Scheme::dark).lightness(),
        StatusItemController::inkFor(Scheme::light).lightness());
    DesktopAppearance::install(nullptr);
}

TEST_F(StatusItemTest, CopiedFlashLastsTwoSeconds)
{
    FakeClock clock;
    Answers answers;
    answers.last = QStringLiteral("hello there");
    StatusItemController controller(answering(answers), clock);
    const auto secondTitle = [&] {
        controller.buildMainMenu();
        return controller.menu()->actions().at(1)->text();
    };
    EXPECT_EQ(secondTitle(), QString::fromUtf8("\u201Chello there\u201D"));
    controller.copyLast();
    EXPECT_EQ(secondTitle(), "Copied");
    clock.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(secondTitle(), "Copied");
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(secondTitle(), QString::fromUtf8("\u201Chello there\u201D"));
}

// Bare X and no panel: the application must start all the same. Defined after the tests with
// a watcher: Qt decides once per process whether a watcher is there.
TEST(StatusItemWithoutHostTest, StartsAndKeepsItsMenu)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "needs the private desktop session's bus";
    if (bus.interface()->isServiceRegistered(watcherService))
        GTEST_SKIP() << "a watcher already runs in this process";
    FakeClock clock;
    StatusItemController controller({}, clock);
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    ASSERT_FALSE(controller.menu()->actions().isEmpty());
    EXPECT_EQ(controller.menu()->actions().first()->text(), "Starting up…");
    controller.setState(StatusItemController::VisualState::processing);
    controller.animationTick();
    EXPECT_EQ(controller.frameIndex(), 1);
}

} // namespace
} // namespace lumavert

#include "StatusItemTest.moc"
