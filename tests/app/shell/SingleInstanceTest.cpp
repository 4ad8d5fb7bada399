#include "app/shell/SingleInstance.h"

#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {
namespace {

struct Launch
{
    int exitCode = -1;
    QString errors;
};

// Runs the real executable as a second launch and keeps serving events meanwhile, so the first
// instance (this process) can answer it.
Launch launchSecond(const QStringList& arguments, const QString& folder,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(LUMAVERT_EXECUTABLE), arguments);
    if (!process.waitForStarted(10000))
        return {};
    test::spinUntil([&] { return process.state() == QProcess::NotRunning; }, 20000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardError()) };
}

const QString quittingLine
    = QStringLiteral("another Lumavert instance is already running — quitting this one");

TEST(SingleInstance, SecondLaunchOnTheBusHandsOverItsArgumentsAndQuits)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    SingleInstance first;
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    EXPECT_EQ(first.channel(), QStringLiteral("bus"));
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    QTemporaryDir folder;
    const Launch second = launchSecond(
        { QStringLiteral("lumavertmac://settings/privacy"), QStringLiteral("notes.m4a") },
        folder.path());

    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.errors.contains(quittingLine)) << second.errors.toStdString();
    ASSERT_TRUE(test::spinUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(),
        (QStringList { QStringLiteral("lumavertmac://settings/privacy"),
            folder.path() + QStringLiteral("/notes.m4a") }));
}

// A file manager launches us and goes, and the pipe its children's output went to is closed: the
// launch's first log lines must not end it before it has handed the file over.
TEST(SingleInstance, ASecondLaunchWhoseOutputNobodyReadsStillHandsOver)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    SingleInstance first;
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    int unread[2] = { -1, -1 };
    ASSERT_EQ(pipe(unread), 0);
    close(unread[0]);
    QTemporaryDir folder;
    QProcess second;
    second.setWorkingDirectory(folder.path());
    second.setChildProcessModifier([out = unread[1]] {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    });
    second.start(QStringLiteral(LUMAVERT_EXECUTABLE), { QStringLiteral("note.ogg") });
    ASSERT_TRUE(second.waitForStarted(10000));
    close(unread[1]);
    ASSERT_TRUE(test::spinUntil([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    ASSERT_TRUE(test::spinUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(),
        QStringList { folder.path() + QStringLiteral("/note.ogg") });
}

TEST(SingleInstance, WithoutASessionBusTheSecondLaunchUsesTheUserSocket)
{
    SingleInstance::Options options;
    options.useBus = false;
    SingleInstance first(options);
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    EXPECT_EQ(first.channel(), QStringLiteral("socket"));
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    // Only the owner may connect.
    const QFileInfo socket(first.socketPath());
    ASSERT_TRUE(socket.exists());
    EXPECT_FALSE(socket.permissions()
        & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    QProcessEnvironment noBus = QProcessEnvironment::systemEnvironment();
    noBus.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    QTemporaryDir folder;
    const Launch second
        = launchSecond({ QStringLiteral("lumavertmac://stop"), QStringLiteral("a/../b.wav") },
            folder.path(), noBus);

    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.errors.contains(quittingLine)) << second.errors.toStdString();
    ASSERT_TRUE(test::spinUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(),
        (QStringList {
            QStringLiteral("lumavertmac://stop"), folder.path() + QStringLiteral("/b.wav") }));
}

TEST(SingleInstance, ASocketLeftByADeadInstanceDoesNotBlockTheNextStart)
{
    QTemporaryDir folder;
    SingleInstance::Options options;
    options.useBus = false;
    options.name = QStringLiteral("ai.lumavert.test");
    options.socketFolder = folder.path();

    SingleInstance probe(options);
    QFile stale(probe.socketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance first(options);
    EXPECT_EQ(first.claim({}), SingleInstance::Role::primary);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    SingleInstance second(options);
    EXPECT_EQ(
        second.claim({ QStringLiteral("lumavertmac://home") }), SingleInstance::Role::secondary);
    ASSERT_TRUE(test::spinUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(
        received.at(0).at(0).toStringList(), QStringList { QStringLiteral("lumavertmac://home") });
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Qt finds no runtime folder: the socket once went to "/ai.lumavert.mac.instance". It goes to a
// folder of this user's own in the temporary folder, which later launches find.
TEST(SingleInstance, WithoutARuntimeFolderTheSocketIsInAFolderOnlyTheUserEnters)
{
    test::WithoutRuntimeFolder machine;
    ASSERT_TRUE(machine.isValid());
    const QStringList before = entriesOf(machine.temporaryFolder());
    SingleInstance::Options options;
    options.useBus = false;
    options.name = QStringLiteral("ai.lumavert.test.private");
    SingleInstance first(options);
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    const QString folder
        = machine.temporaryFolder() + QStringLiteral("/lumavert-%1").arg(geteuid());
    EXPECT_EQ(QFileInfo(first.socketPath()).absolutePath(), folder);
    EXPECT_TRUE(QFileInfo::exists(first.socketPath()));
    struct stat info
    {
    };
    ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Nothing else of ours in the shared folder.
    QStringList expected = before;
    expected << QFileInfo(folder).fileName();
    expected.sort();
    EXPECT_EQ(entriesOf(machine.temporaryFolder()), expected);

    SingleInstance second(options);
    EXPECT_EQ(
        second.claim({ QStringLiteral("lumavertmac://home") }), SingleInstance::Role::secondary);
    ASSERT_TRUE(test::spinUntil([&] { return received.size() == 1; }));
}

// Another user may have put something by the folder's name first, to listen in or to have the
// socket made where they choose: it is not used, and the instance runs without a socket.
TEST(SingleInstance, APrivateFolderSomeoneElsePutFirstIsNotUsed)
{
    struct Case
    {
        const char* name;
        // Puts something at `path`; `elsewhere` is a folder of the test's.
        std::function<bool(const QString& path, const QString& elsewhere)> put;
        bool used;
    };
    const Case cases[] {
        { "a link to a folder of theirs",
            [](const QString& path, const QString& elsewhere) {
                return QFile::link(elsewhere, path);
            },
            false },
        { "a file",
            [](const QString& path, const QString&) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly);
            },
            false },
        { "a folder of another user's",
            [](const QString& path, const QString&) {
                return QDir().mkdir(path)
                    && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
            },
            false },
        // The user's own, made open by an earlier umask: closed again and used.
        { "the user's own folder open to others",
            [](const QString& path, const QString&) {
                return QDir().mkdir(path)
                    && ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
            },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (QByteArray(c.name) == "a folder of another user's" && geteuid() != 0)
            continue;
        test::WithoutRuntimeFolder machine;
        ASSERT_TRUE(machine.isValid());
        QTemporaryDir elsewhere;
        const QString path
            = machine.temporaryFolder() + QStringLiteral("/lumavert-%1").arg(geteuid());
        ASSERT_TRUE(c.put(path, elsewhere.path()));
        SingleInstance::Options options;
        options.useBus = false;
        options.name = QStringLiteral("ai.lumavert.test.taken");
        SingleInstance first(options);
        EXPECT_EQ(first.claim({}), SingleInstance::Role::primary);
        EXPECT_TRUE(entriesOf(elsewhere.path()).isEmpty());
        if (c.used) {
            EXPECT_EQ(QFileInfo(first.socketPath()).absolutePath(), path);
            EXPECT_EQ(QFileInfo(path).permissions()
                    & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup
                        | QFile::WriteGroup | QFile::WriteOther),
                QFile::Permissions {});
        } else {
            EXPECT_TRUE(first.socketPath().isEmpty());
        }
    }
}

// One call from any program of the session once carried 100,000 links, each opening the
// settings: the main thread was held for minutes.
TEST(SingleInstance, OneCallHandsOverEachArgumentOnceAndABoundedNumber)
{
    struct Case
    {
        const char* channel;
        int copies;
    };
    const Case cases[] = { { "bus", 100000 }, { "socket", 10000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const bool bus = QByteArray(c.channel) == "bus";
        if (bus && !QDBusConnection::sessionBus().isConnected())
            continue;
        QTemporaryDir folder;
        SingleInstance::Options options;
        options.name = QStringLiteral("ai.lumavert.test.flood");
        options.useBus = bus;
        options.socketFolder = folder.path();
        SingleInstance first(options);
        ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
        ASSERT_EQ(first.channel(), QString::fromLatin1(c.channel));
        QSignalSpy received(&first, &SingleInstance::argumentsReceived);

        QStringList flood(c.copies, QStringLiteral("lumavertmac://settings"));
        QStringList expected { QStringLiteral("lumavertmac://settings") };
        for (int i = 0; i < 1000; ++i) {
            const QString link = QStringLiteral("lumavertmac://settings/a%1").arg(i);
            flood << link << QStringLiteral("lumavertmac://settings");
            if (expected.size() < SingleInstance::maxForwardedArguments)
                expected << link;
        }

        QLocalSocket socket;
        if (bus) {
            QDBusConnection sender = QDBusConnection::connectToBus(
                QDBusConnection::SessionBus, QStringLiteral("flooding-sender"));
            QDBusMessage call = QDBusMessage::createMethodCall(options.name,
                QString::fromLatin1(SingleInstance::objectPath),
                QString::fromLatin1(SingleInstance::interfaceName), QStringLiteral("Forward"));
            call << flood;
            ASSERT_TRUE(sender.send(call));
        } else {
            socket.connectToServer(first.socketPath());
            ASSERT_TRUE(socket.waitForConnected(5000));
            QByteArray payload;
            QDataStream stream(&payload, QIODevice::WriteOnly);
            stream << flood;
            socket.write(payload);
            socket.disconnectFromServer();
        }
        ASSERT_TRUE(test::spinUntil([&] { return received.size() == 1; }, 60000));
        EXPECT_EQ(received.at(0).at(0).toStringList(), expected);
        if (bus)
            QDBusConnection::disconnectFromBus(QStringLiteral("flooding-sender"));
    }
}

TEST(SingleInstance, ForwardedFilesBecomeAbsoluteAndUrlsStayAsTheyAre)
{
    struct Case
    {
        const char* argument;
        const char* expected;
    };
    const Case cases[] = {
        { "lumavertmac://drafts/new", "lumavertmac://drafts/new" },
        { "lumavertmac:drafts", "lumavertmac:drafts" },
        { "file:///home/a/b.mp3", "file:///home/a/b.mp3" },
        { "talk.m4a", "/work/in/talk.m4a" },
        { "../up/talk.m4a", "/work/up/talk.m4a" },
        { "/abs/x.wav", "/abs/x.wav" },
        { "9lives:x", "/work/in/9lives:x" },
        { "--option", "--option" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SingleInstance::forwardableArguments(
                      { QString::fromUtf8(c.argument) }, QStringLiteral("/work/in")),
            QStringList { QString::fromUtf8(c.expected) })
            << c.argument;
    }
}

} // namespace
} // namespace lumavert
