#include "platform/linux/DataControlPasteboard.h"

#include "core/input/PasteInserter.h"
#include "platform/linux/DesktopPortal.h"
#include "platform/linux/PortalKeySynthesizer.h"

#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace lumavert {
namespace {

using Item = Pasteboard::Item;

const QString plainText = Pasteboard::plainTextType;
const QString marker = QStringLiteral("org.nspasteboard.TransientType");

TEST(DataControlPasteboardOffer, NoCompositorGivesNoPasteboard)
{
    EXPECT_EQ(DataControlPasteboard::connect("lumavert-no-such-compositor"), nullptr);
}

// A headless KWin of the test's own, and the wl-clipboard tools as the other client.
class DataControlPasteboardTest : public ::testing::Test
{
protected:
    static inline const QByteArray socket = "lumavert-clipboard-test";

    void SetUp() override
    {
        const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
        if (kwin.isEmpty())
            GTEST_SKIP() << "no kwin_wayland";
        for (const char* tool : { "wl-copy", "wl-paste" })
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << "no " << tool;
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            GTEST_SKIP() << "no runtime folder";
        // The installed binary carries a file capability, under which it ignores the
        // environment a test gives it.
        ASSERT_TRUE(folder.isValid());
        const QString copy = folder.filePath(QStringLiteral("kwin_wayland"));
        ASSERT_TRUE(QFile::copy(kwin, copy));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // KWin's checks as in a user's session: data control is open to every client.
        environment.remove(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        compositor.setProcessEnvironment(environment);
        compositor.setProcessChannelMode(QProcess::MergedChannels);
        compositor.setStandardOutputFile(folder.filePath(QStringLiteral("kwin.log")));
        // KWin starts the given program once it is ready, with the Xwayland display it made.
        const QString displayFile = folder.filePath(QStringLiteral("ready.display"));
        const QString ready = folder.filePath(QStringLiteral("ready"));
        {
            QFile script(ready);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\necho \"$DISPLAY\" > \"$0.display\"\n");
        }
        QFile::setPermissions(ready, QFile::ReadOwner | QFile::ExeOwner);
        compositor.start(copy,
            { QStringLiteral("--virtual"), QStringLiteral("--no-lockscreen"),
                QStringLiteral("--xwayland"), QStringLiteral("--socket"),
                QString::fromLatin1(socket), ready });
        ASSERT_TRUE(compositor.waitForStarted());
        // llvmpipe and a loaded machine make KWin slow to start; a KWin that does not come up
        // is not what this test is about.
        QFile display(displayFile);
        if (!test::spinUntil(
                [&] {
                    return compositor.state() != QProcess::Running
                        || (display.exists() && display.size() > 1);
                },
                90000)
            || compositor.state() != QProcess::Running)
            GTEST_SKIP() << "kwin_wayland did not start";
        ASSERT_TRUE(display.open(QIODevice::ReadOnly));
        xwayland = QString::fromUtf8(display.readAll()).trimmed();
        test::spinUntil(
            [&] { return (board = DataControlPasteboard::connect(socket)) != nullptr; }, 30000);
        ASSERT_NE(board, nullptr) << "KWin offers no data control";
    }

    void TearDown() override
    {
        board.reset();
        for (QProcess* process : { &copier, &compositor }) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    // Runs a wl-clipboard tool to its end while this process serves the clipboard.
    QByteArray run(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(toolEnvironment());
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForStarted());
        EXPECT_TRUE(
            test::spinUntil([&] { return process.state() == QProcess::NotRunning; }, 30000));
        return process.readAllStandardOutput();
    }

    QStringList types()
    {
        return QString::fromUtf8(
            run(QStringLiteral("wl-paste"), { QStringLiteral("--list-types") }))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QProcessEnvironment toolEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(socket));
        environment.insert(QStringLiteral("DISPLAY"), xwayland);
        return environment;
    }

    QTemporaryDir folder;
    QProcess compositor;
    QString xwayland;
    QProcess copier;
    std::shared_ptr<DataControlPasteboard> board;
};

TEST_F(DataControlPasteboardTest, WhatIsWrittenReachesAnotherClientInEveryType)
{
    const qint64 before = board->changeCount();
    board->writeItems({ { { marker, "" }, { plainText, "Hello from the pill" } } });
    EXPECT_EQ(board->changeCount(), before + 1);
    EXPECT_EQ(types(), (QStringList { marker, plainText }));
    EXPECT_EQ(run(QStringLiteral("wl-paste"), { QStringLiteral("--no-newline") }),
        QByteArray("Hello from the pill"));
    // What this process wrote, markers too, without a read through the compositor.
    EXPECT_EQ(board->items(),
        (std::vector<Item> { { { marker, "" }, { plainText, "Hello from the pill" } } }));
    // Reads by others are no changes.
    EXPECT_EQ(board->changeCount(), before + 1);

    int promisedReads = 0;
    board->writePromised({ { marker, "1" } }, [&] {
        ++promisedReads;
        return QStringLiteral("promised — ünïcode");
    });
    EXPECT_EQ(board->changeCount(), before + 2);
    EXPECT_EQ(board->items(), (std::vector<Item> { { { marker, "1" } } }));
    EXPECT_EQ(promisedReads, 0);
    EXPECT_EQ(types(), (QStringList { marker, plainText }));
    for (int read = 0; read < 2; ++read)
        EXPECT_EQ(QString::fromUtf8(run(QStringLiteral("wl-paste"), { QStringLiteral("-n") })),
            QStringLiteral("promised — ünïcode"));
    EXPECT_EQ(promisedReads, 1);
    EXPECT_EQ(board->items(),
        (std::vector<Item> {
            { { marker, "1" }, { plainText, QStringLiteral("promised — ünïcode").toUtf8() } } }));

    board->clearContents();
    EXPECT_EQ(board->changeCount(), before + 3);
    EXPECT_TRUE(board->items().empty());
    // wl-paste waits for ever on KWin's empty clipboard: another connection of ours reads it.
    const auto other = DataControlPasteboard::connect(socket);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->items().empty());
}

// The promised text is what the toolkits' own pastes take; KWin hands it on to X11 windows.
TEST_F(DataControlPasteboardTest, QtAndGtkWindowsPasteThePromisedText)
{
    const QString text = QStringLiteral("Dictated — and pasted");
    for (const char* toolkit : { "qt", "gtk3", "qt-x11" }) {
        SCOPED_TRACE(toolkit);
        int reads = 0;
        board->writePromised({ { marker, "" } }, [&] {
            ++reads;
            return text;
        });
        const QString output = QString::fromUtf8(run(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/wayland_paste.py"),
                QString::fromLatin1(toolkit) }));
        EXPECT_TRUE(output.split(QLatin1Char('\n')).contains(QStringLiteral("pasted ") + text))
            << output.toStdString();
        EXPECT_EQ(reads, 1);
    }
}

TEST_F(DataControlPasteboardTest, AnotherClientsCopyIsOneChangeAndIsReadInAllItsTypes)
{
    board->writeItems({ { { plainText, "ours" } } });
    const qint64 before = board->changeCount();
    copier.setProcessEnvironment(toolEnvironment());
    copier.start(QStringLiteral("wl-copy"),
        { QStringLiteral("--foreground"), QStringLiteral("--type"), QStringLiteral("text/plain"),
            QStringLiteral("theirs") });
    ASSERT_TRUE(copier.waitForStarted());
    ASSERT_TRUE(test::spinUntil([&] { return board->changeCount() != before; }));
    const auto items = board->items();
    ASSERT_EQ(items.size(), 1u);
    // wl-copy offers the text under each of its names.
    for (const char* type : { "text/plain", "text/plain;charset=utf-8", "UTF8_STRING" })
        EXPECT_TRUE(std::find(items.front().begin(), items.front().end(),
                        std::pair { QString::fromLatin1(type), QByteArray("theirs") })
            != items.front().end())
            << type;
    // Our offer was cancelled and theirs selected, both told before the read above was
    // answered: one change, counted once.
    EXPECT_EQ(board->changeCount(), before + 1);

    // Taking it back is a change of ours, and the other client lets go.
    board->writeItems({ { { plainText, "ours again" } } });
    EXPECT_EQ(board->changeCount(), before + 2);
    EXPECT_EQ(run(QStringLiteral("wl-paste"), { QStringLiteral("-n") }), QByteArray("ours again"));
    EXPECT_TRUE(test::spinUntil([&] { return copier.state() == QProcess::NotRunning; }));
}

// The whole Wayland paste on KDE: the text offered through data control, Ctrl+V through the
// portal's remote desktop (KDE's, on this KWin), landing in a native Wayland Qt field; then the
// user's own clipboard back.
TEST_F(DataControlPasteboardTest, APasteThroughThePortalLandsInAWaylandQtFieldAndRestores)
{
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde")))
        GTEST_SKIP() << "no KDE portal";
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    // The bus starts the portal at the first call with the environment it holds then; one
    // already running keeps the session's, which names no backend.
    QDBusMessage owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("NameHasOwner"));
    owner << QStringLiteral("org.freedesktop.portal.Desktop");
    const QDBusMessage running = bus.call(owner);
    ASSERT_EQ(running.type(), QDBusMessage::ReplyMessage);
    ASSERT_FALSE(running.arguments().value(0).toBool()) << "the portal started before the test";
    // Only KDE's backend, as the session names none; it is a Qt program that must find this
    // KWin, not the session's X server.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("portals")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/xdg-desktop-portal/portals/kde.portal"),
        folder.filePath(QStringLiteral("portals/kde.portal"))));
    QDBusMessage update = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("UpdateActivationEnvironment"));
    qDBusRegisterMetaType<QMap<QString, QString>>();
    update << QVariant::fromValue(QMap<QString, QString> {
        { QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(socket) },
        { QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE") },
        { QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland") },
        { QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), folder.filePath(QStringLiteral("portals")) },
        { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland") },
        { QStringLiteral("DISPLAY"), xwayland } });
    ASSERT_EQ(bus.call(update).type(), QDBusMessage::ReplyMessage);
    const auto version = DesktopPortal::interfaceVersion(
        bus, QStringLiteral("org.freedesktop.portal.RemoteDesktop"));
    ASSERT_TRUE(version) << "KDE's portal offers no remote desktop on this KWin";

    QProcess field;
    field.setProcessEnvironment(toolEnvironment());
    field.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/wayland_paste.py"),
            QStringLiteral("qt-field") });
    QByteArray seen;
    const auto saw = [&](const QByteArray& line) {
        seen += field.readAllStandardOutput();
        return seen.split('\n').contains(line);
    };
    ASSERT_TRUE(test::spinUntil([&] { return saw("focused"); }, 30000)) << seen.toStdString();

    // The user copied something of their own in another application.
    copier.setProcessEnvironment(toolEnvironment());
    const qint64 before = board->changeCount();
    copier.start(
        QStringLiteral("wl-copy"), { QStringLiteral("--foreground"), QStringLiteral("mine") });
    ASSERT_TRUE(test::spinUntil([&] { return board->changeCount() != before; }));

    const QString text = QStringLiteral("Landed through the portal");
    PasteInserter::resetState();
    PasteInserter inserter(board, std::make_shared<PortalKeySynthesizer>(*version));
    EXPECT_TRUE(QCoro::waitFor(inserter.paste(text)));
    EXPECT_TRUE(QCoro::waitFor(PasteInserter::waitForPasteRead(std::chrono::seconds(10))));
    EXPECT_TRUE(test::spinUntil([&] { return saw("text " + text.toUtf8()); }, 20000))
        << seen.toStdString();
    EXPECT_TRUE(test::spinUntil(
        [&] { return run(QStringLiteral("wl-paste"), { QStringLiteral("-n") }) == "mine"; },
        15000));
    PasteInserter::resetState();
    field.closeWriteChannel();
    if (!field.waitForFinished(5000))
        field.kill();
}

} // namespace
} // namespace lumavert
