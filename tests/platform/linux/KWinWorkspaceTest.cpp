#include "platform/linux/KWinWorkspace.h"

#include "platform/fake/FakeWorkspace.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace lumavert {
namespace {

// KWin's scripting as the application sees it: a script file loaded under a name and run.
class FakeScripting : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")

public:
    std::mutex mutex;
    QString scriptText;
    QString scriptName;
    QStringList loaded;
    QStringList unloaded;

public slots:
    int loadScript(const QString& path, const QString& name)
    {
        QFile file(path);
        std::lock_guard lock(mutex);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        scriptText = QString::fromUtf8(file.readAll());
        scriptName = name;
        loaded << name;
        return 0;
    }
    bool unloadScript(const QString& name)
    {
        std::lock_guard lock(mutex);
        unloaded << name;
        return true;
    }
};

class FakeScript : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")

public:
    std::atomic<int> runs = 0;

public slots:
    void run() { ++runs; }
};

// A connection of its own on the session bus, answering on a thread of its own: KWin when it
// owns org.kde.KWin, else any other peer.
class Peer
{
public:
    explicit Peer(const QString& name)
        : m_name(name)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
        m_thread.start();
    }
    ~Peer()
    {
        for (const QString& path : m_objects)
            m_bus.unregisterObject(path);
        if (m_owns)
            m_bus.unregisterService(QStringLiteral("org.kde.KWin"));
        m_thread.quit();
        m_thread.wait();
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_name);
    }

    bool becomeKWin(FakeScripting& scripting, FakeScript& script)
    {
        m_owns = m_bus.registerService(QStringLiteral("org.kde.KWin"));
        return m_owns && serve(scripting, QStringLiteral("/Scripting"))
            && serve(script, QStringLiteral("/0"));
    }

    // Calls the application's object as the script does; the reply, once the main thread
    // (where the object answers) has handled the call.
    QDBusMessage tell(const QString& json)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QDBusConnection::sessionBus().baseService(),
            QString::fromLatin1(KWinWorkspace::objectPath),
            QString::fromLatin1(KWinWorkspace::interfaceName), QStringLiteral("windowActivated"));
        call << json;
        QDBusPendingCall pending = m_bus.asyncCall(call, 5000);
        test::spinUntil([&] { return pending.isFinished(); }, 6000);
        return pending.reply();
    }

    static void reclaim(QObject& object)
    {
        QThread* here = QThread::currentThread();
        QMetaObject::invokeMethod(
            &object, [&object, here] { object.moveToThread(here); }, Qt::BlockingQueuedConnection);
    }

private:
    bool serve(QObject& object, const QString& path)
    {
        object.moveToThread(&m_thread);
        if (!m_bus.registerObject(path, &object, QDBusConnection::ExportAllSlots))
            return false;
        m_objects << path;
        return true;
    }

    QString m_name;
    QDBusConnection m_bus;
    QThread m_thread;
    QStringList m_objects;
    bool m_owns = false;
};

// Stands in for this test's own process, so that the windows it names are another's.
constexpr qint32 notUs = 1;

QString editorWindow(qint64 pid)
{
    return QStringLiteral(R"({"caption":"Notes — Editor","resourceClass":"org.example.Editor",)"
                          R"("resourceName":"editor","pid":%1,"desktopFile":"org.example.Editor",)"
                          R"("x":100,"y":60,"width":640,"height":480})")
        .arg(pid);
}

class KWinWorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.kde.KWin")))
            GTEST_SKIP() << "a real KWin runs on this bus";
        inner = std::make_shared<FakeWorkspace>();
        inner->add({ 42, QStringLiteral("org.example.Terminal"), QStringLiteral("Terminal") });
        inner->setFrontmost(42);
        inner->titles[QStringLiteral("org.example.Terminal")] = QStringLiteral("~");
        inner->titles[QStringLiteral("org.example.Editor")] = QStringLiteral("from the X server");
        inner->clients
            = std::vector<Workspace::ClientWindow> { { 42, QStringLiteral("org.example.Terminal"),
                { QStringLiteral("term") }, QStringLiteral("~"), QRectF(0, 0, 300, 200), 7 } };
        x11 = std::make_shared<FakeWorkspace>();
        kwin = std::make_unique<Peer>(QStringLiteral("fake-kwin"));
        ASSERT_TRUE(kwin->becomeKWin(scripting, script));
    }
    void TearDown() override
    {
        workspace.reset();
        if (kwin) {
            Peer::reclaim(scripting);
            Peer::reclaim(script);
        }
        kwin.reset();
    }

    void start()
    {
        workspace = std::make_unique<KWinWorkspace>(x11, inner, QDBusConnection::sessionBus(),
            std::optional<qint32>(notUs), std::optional(scriptFolder.path()));
        QObject::connect(workspace.get(), &Workspace::frontmostChanged, [this] { ++told; });
    }

    const qint64 editorPid = QCoreApplication::applicationPid();
    QTemporaryDir scriptFolder;
    FakeScripting scripting;
    FakeScript script;
    std::unique_ptr<Peer> kwin;
    // The X server's workspace, and the one asked for all KWin doesn't tell (AT-SPI's).
    std::shared_ptr<FakeWorkspace> x11;
    std::shared_ptr<FakeWorkspace> inner;
    std::unique_ptr<KWinWorkspace> workspace;
    int told = 0;
};

TEST_F(KWinWorkspaceTest, KWinRunsAScriptThatCallsThisProcessBack)
{
    start();
    EXPECT_TRUE(workspace->isScriptRunning());
    EXPECT_EQ(script.runs.load(), 1);
    std::lock_guard lock(scripting.mutex);
    EXPECT_EQ(scripting.scriptName, QLatin1String(KWinWorkspace::scriptName));
    // One left behind by an earlier run goes first.
    EXPECT_EQ(scripting.unloaded, QStringList { QLatin1String(KWinWorkspace::scriptName) });
    EXPECT_TRUE(scripting.scriptText.contains(
        QLatin1Char('"') + QDBusConnection::sessionBus().baseService() + QLatin1Char('"')))
        << scripting.scriptText.toStdString();
    for (const char* part : { KWinWorkspace::objectPath, KWinWorkspace::interfaceName,
             "windowActivated", "callDBus", "clientActivated", "frameGeometry" })
        EXPECT_TRUE(scripting.scriptText.contains(QLatin1String(part))) << part;
}

// What KWin tells of a native Wayland window answers for it, with the inner workspace asked
// for everything else and whenever an X11 window, or this process's own, is in front.
TEST_F(KWinWorkspaceTest, KWinsActiveNativeWindowNamesTheFrontApplicationAndItsWindow)
{
    start();
    // Before KWin has told anything.
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, 42);

    const QDBusMessage reply = kwin->tell(editorWindow(editorPid));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(told, 1);
    const auto front = workspace->frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processIdentifier, qint32(editorPid));
    EXPECT_EQ(front->bundleIdentifier, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(workspace->windowTitle(QStringLiteral("org.example.Editor")),
        QStringLiteral("Notes — Editor"));
    EXPECT_EQ(workspace->windowTitle(QStringLiteral("org.example.Terminal")), QStringLiteral("~"));
    const auto windows = workspace->clientWindows();
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ(windows->front().processIdentifier, 42);
    const Workspace::ClientWindow expected { qint32(editorPid),
        QStringLiteral("org.example.Editor"),
        { QStringLiteral("editor"), QStringLiteral("org.example.Editor") },
        QStringLiteral("Notes — Editor"), QRectF(100, 60, 640, 480), 0 };
    EXPECT_EQ(windows->back(), expected);

    // The same again changes nothing and tells no one.
    kwin->tell(editorWindow(editorPid));
    EXPECT_EQ(told, 1);

    // Xwayland's active window is none of the user's while a native one is active.
    inner->frontWindow = 7;
    EXPECT_FALSE(workspace->frontmostWindow());
    // An X11 window of the process in front is the X server's to name, through the inner
    // workspace.
    x11->add({ qint32(editorPid), QStringLiteral("editor-x11"), QStringLiteral("Editor") });
    x11->setFrontmost(qint32(editorPid));
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, 42);
    EXPECT_EQ(workspace->frontmostWindow(), 7u);
    EXPECT_EQ(workspace->windowTitle(QStringLiteral("org.example.Editor")),
        QStringLiteral("from the X server"));
    EXPECT_EQ(workspace->clientWindows()->size(), 1u);
    x11->setFrontmost(std::nullopt);
    inner->frontWindow.reset();

    // This process's own window, and no window at all.
    for (const QString& json : { editorWindow(notUs), QStringLiteral("{}") }) {
        kwin->tell(json);
        EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, 42) << json.toStdString();
        EXPECT_EQ(workspace->clientWindows()->size(), 1u) << json.toStdString();
    }
    EXPECT_EQ(told, 3);
}

TEST_F(KWinWorkspaceTest, AnotherPeerMayNotSayWhichWindowIsActive)
{
    start();
    Peer stranger(QStringLiteral("stranger"));
    const QDBusMessage reply = stranger.tell(editorWindow(editorPid));
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    EXPECT_FALSE(workspace->activeWindow());
    EXPECT_EQ(told, 0);
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, 42);
    // KWin itself still may.
    EXPECT_EQ(kwin->tell(editorWindow(editorPid)).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, qint32(editorPid));
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// One file per launch used to pile up; a link put where the file goes must not be followed;
// and a script left loaded after the quit calls a name that has gone.
TEST_F(KWinWorkspaceTest, TheScriptLeavesKWinAtQuitAndNoFileStaysBehind)
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    const QDir folder(scriptFolder.path());
    for (const QString& path : { victim, folder.filePath(QStringLiteral("lumavert-kwin-4242.js")),
             folder.filePath(QStringLiteral("notes.js")) }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const QString scriptPath = folder.filePath(QLatin1String(KWinWorkspace::scriptFileName));
    ASSERT_TRUE(QFile::link(victim, scriptPath));

    start();
    ASSERT_TRUE(workspace->isScriptRunning());
    EXPECT_EQ(filesIn(folder.path()),
        (QStringList { QLatin1String(KWinWorkspace::scriptFileName), QStringLiteral("notes.js") }));
    const QFileInfo script(scriptPath);
    EXPECT_FALSE(script.isSymLink());
    EXPECT_EQ(script.permissions()
            & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
        QFile::Permissions {});
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(victimFile.readAll(), "kept");
    {
        std::lock_guard lock(scripting.mutex);
        EXPECT_TRUE(scripting.scriptText.contains(QLatin1String(KWinWorkspace::objectPath)));
    }

    QMetaObject::invokeMethod(
        QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    QCoreApplication::exec();
    const QStringList twice(2, QLatin1String(KWinWorkspace::scriptName));
    {
        std::lock_guard lock(scripting.mutex);
        EXPECT_EQ(scripting.unloaded, twice);
    }
    EXPECT_EQ(filesIn(folder.path()), QStringList { QStringLiteral("notes.js") });
    workspace.reset();
    std::lock_guard lock(scripting.mutex);
    EXPECT_EQ(scripting.unloaded, twice);
}

// KWin keeps an X11 client's request from raising a native window: a script of ours, named
// for what it does, brings the process's window up, and is taken out before the next one and
// at the end with its file. Where KWin runs none, the inner workspace is asked.
TEST_F(KWinWorkspaceTest, ActivationGoesThroughAScriptOfItsOwn)
{
    start();
    ASSERT_TRUE(workspace->isScriptRunning());
    const int runs = script.runs;
    const QString name = QLatin1String(KWinWorkspace::activationScriptName);
    const QString file
        = QDir(scriptFolder.path()).filePath(QLatin1String(KWinWorkspace::activationFileName));
    for (const qint32 pid : { 4242, 5353 }) {
        SCOPED_TRACE(pid);
        EXPECT_TRUE(workspace->activate(pid));
        std::lock_guard lock(scripting.mutex);
        EXPECT_EQ(scripting.scriptName, name);
        EXPECT_TRUE(scripting.scriptText.contains(QStringLiteral("var pid = %1;").arg(pid)));
        // The one before, or an earlier run's, out first.
        EXPECT_EQ(scripting.unloaded.count(name), pid == 4242 ? 1 : 2);
    }
    EXPECT_EQ(script.runs, runs + 2);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(inner->activations.empty());
    workspace->unloadScript();
    EXPECT_FALSE(QFileInfo::exists(file));
    {
        std::lock_guard lock(scripting.mutex);
        EXPECT_EQ(scripting.unloaded.count(name), 3);
    }
    // No script of ours runs any more.
    EXPECT_TRUE(workspace->activate(4242));
    EXPECT_EQ(inner->activations, std::vector<qint32> { 4242 });
}

// Without the user's runtime folder the script has no private place: it is not written at all,
// least of all to the shared temporary folder.
TEST_F(KWinWorkspaceTest, WithoutARuntimeFolderThereIsNoScript)
{
    test::WithoutRuntimeFolder machine;
    ASSERT_TRUE(machine.isValid());
    const QStringList before = filesIn(machine.temporaryFolder());
    workspace = std::make_unique<KWinWorkspace>(
        x11, inner, QDBusConnection::sessionBus(), std::optional<qint32>(notUs));
    EXPECT_FALSE(workspace->isScriptRunning());
    EXPECT_EQ(script.runs.load(), 0);
    EXPECT_EQ(filesIn(machine.temporaryFolder()), before);
    std::lock_guard lock(scripting.mutex);
    EXPECT_TRUE(scripting.scriptName.isEmpty());
}

TEST(KWinWorkspaceWithoutKWin, TheInnerWorkspaceAnswersAlone)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.kde.KWin")))
        GTEST_SKIP() << "a KWin runs on this bus";
    auto inner = std::make_shared<FakeWorkspace>();
    inner->add({ 42, QStringLiteral("org.example.Terminal"), QStringLiteral("Terminal") });
    inner->setFrontmost(42);
    KWinWorkspace workspace(nullptr, inner, QDBusConnection::sessionBus(), notUs);
    EXPECT_FALSE(workspace.isScriptRunning());
    EXPECT_EQ(
        workspace.frontmostApplication()->bundleIdentifier, QStringLiteral("org.example.Terminal"));
    EXPECT_FALSE(workspace.clientWindows());
}

TEST(KWinWorkspaceParse, OnlyAnObjectIsAWindowAndOnlyAPositivePidAProcess)
{
    const struct
    {
        const char* json;
        std::optional<qint32> pid;
    } cases[] {
        { R"({"pid":1234,"caption":"a"})", 1234 },
        { R"({})", 0 },
        { R"({"pid":-5})", 0 },
        { R"({"pid":1e12})", 0 },
        { R"({"pid":"1234"})", 0 },
        { R"([1234])", std::nullopt },
        { R"({"pid":12)", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& row : cases) {
        const auto window = KWinWorkspace::parse(row.json);
        ASSERT_EQ(window.has_value(), row.pid.has_value()) << row.json;
        if (window) {
            EXPECT_EQ(window->pid, *row.pid) << row.json;
        }
    }
}

// The surface a native window counts its elements from: KWin's when the script tells it, the
// frame when an older script's message has none.
TEST(KWinWorkspaceParse, TheSurfaceIsToldElseTheFrame)
{
    const auto told = KWinWorkspace::parse(R"({"pid":7,"x":100,"y":50,"width":400,"height":300,
        "surfaceX":74,"surfaceY":27,"surfaceWidth":452,"surfaceHeight":352})");
    ASSERT_TRUE(told);
    EXPECT_EQ(told->frame, QRectF(100, 50, 400, 300));
    EXPECT_EQ(told->surface, QRectF(74, 27, 452, 352));
    const auto old = KWinWorkspace::parse(R"({"pid":7,"x":100,"y":50,"width":400,"height":300})");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->surface, QRectF(100, 50, 400, 300));
}

} // namespace
} // namespace lumavert

#include "KWinWorkspaceTest.moc"
