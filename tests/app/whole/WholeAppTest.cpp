#include "tests/app/whole/WholeAppTest.h"

#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/StatusWatcher.h"

#include "core/cloud/KeychainTokenStore.h"
#include "core/foundation/KeychainStore.h"
#include "platform/SecretStore.h"
#include "platform/linux/LibsecretSecretStore.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QStandardPaths>

#include <X11/keysym.h>

namespace lumavert::test {
namespace {

KeychainTokenStore accountTokens()
{
    return KeychainTokenStore(KeychainTokenStore::serviceFor(QStringLiteral("ai.lumavert.mac")));
}

} // namespace

QList<QByteArray> WholeAppTest::secretForms()
{
    QList<QByteArray> forms;
    for (const QString& secret : { kCanaryKey, kCanaryAccessToken, kCanaryRefreshToken }) {
        const QByteArray bytes = secret.toUtf8();
        forms << bytes << bytes.toBase64(QByteArray::OmitTrailingEquals)
              << bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
              << bytes.mid(4, bytes.size() - 8);
    }
    return forms;
}

void WholeAppTest::SetUp()
{
    if (!hasDesktopSession())
        GTEST_SKIP() << "needs DISPLAY and a session bus (scripts/desktop-session)";
    for (const char* tool : { "espeak-ng", "paplay", "pactl", "pacat", "xdotool" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    m_home = std::make_unique<AppHome>();
    ASSERT_TRUE(m_home->isValid());
    m_speech = m_home->root() + QStringLiteral("/speech.wav");
    ASSERT_TRUE(
        runProgram(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), m_speech, kSpoken }));
    ASSERT_TRUE(runProgram(QStringLiteral("pactl"),
        { QStringLiteral("set-default-source"), QStringLiteral("lumavert_mic") }));
    // An idle null sink delivers capture in long bursts; a playing stream keeps it flowing.
    m_keepAlive.start(QStringLiteral("pacat"),
        { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });
    ASSERT_TRUE(m_keepAlive.waitForStarted());

    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    m_server = std::make_unique<FakeGeminiServer>();
    m_link = std::make_unique<CuttableLink>(*m_server);
    m_home->set(QStringLiteral("endpointOverride"), m_link->endpoint().toString());
    m_home->set(QStringLiteral("hotkeyKey"), QStringLiteral("rightControl"));
    m_home->set(QStringLiteral("writingMode"), QStringLiteral("exact"));
    m_home->set(QStringLiteral("liveTranscription"), false);
    m_home->set(QStringLiteral("hasCompletedOnboarding"), true);

    SecretStore::install(std::make_shared<LibsecretSecretStore>());
    m_keySaved = KeychainStore::save(kCanaryKey);
    ASSERT_TRUE(m_keySaved) << "the session's keyring refused the key";
    m_tokensSaved = accountTokens().save(
        TokenPair { QStringLiteral("whole-user"), kCanaryAccessToken, kCanaryRefreshToken,
            QDateTime::currentDateTimeUtc().addDays(1), QStringLiteral("whole@example.com") });
    ASSERT_TRUE(m_tokensSaved) << "the session's keyring refused the tokens";

    // A desktop with accessibility on, as a user of a dictation app has it: applications
    // started from now on join the accessibility bus.
    QDBusMessage enable = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
        QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Set"));
    enable << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    ASSERT_EQ(QDBusConnection::sessionBus().call(enable, QDBus::Block, 10000).type(),
        QDBusMessage::ReplyMessage);
    startDesktop();
}

void WholeAppTest::startDesktop()
{
    // A desktop has one: it keeps the active window, which insertion checks against.
    m_windowManager = std::make_unique<WindowManager>();
    ASSERT_TRUE(m_windowManager->isReady());
    m_field = std::make_unique<DesktopField>(DesktopField::Kind::gtk);
    ASSERT_TRUE(m_field->isReady());
    ASSERT_TRUE(activate(*m_field));
    m_talkKey = std::make_unique<XTestKey>(XK_Control_R);
    ASSERT_TRUE(m_talkKey->isOpen());
}

void WholeAppTest::TearDown()
{
    m_talkKey.reset();
    XTestKey::releaseEveryKey();
    m_field.reset();
    m_windowManager.reset();
    if (m_home)
        expectNoKeyWritten();
    if (m_keySaved)
        KeychainStore::deleteKey(false);
    if (m_tokensSaved)
        accountTokens().save(std::nullopt);
    m_link.reset();
    m_server.reset();
    if (m_keepAlive.state() != QProcess::NotRunning) {
        m_keepAlive.kill();
        m_keepAlive.waitForFinished();
    }
}

bool WholeAppTest::activate(const DesktopField& field)
{
    // The window manager maps the window a little after it is shown.
    return spinUntil(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(field.pid()) });
            if (!search.waitForFinished(5000) || search.exitCode() != 0)
                return false;
            const QStringList windows = QString::fromLatin1(search.readAllStandardOutput())
                                            .split(u'\n', Qt::SkipEmptyParts);
            return !windows.isEmpty()
                && QProcess::execute(QStringLiteral("xdotool"),
                       { QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                           windows.last() })
                == 0;
        },
        15000);
}

bool WholeAppTest::openLink(const QString& url)
{
    LumavertProcess link(*m_home, { url });
    return spinUntil([&] { return !link.isRunning(); }, 20000);
}

std::unique_ptr<LumavertProcess> WholeAppTest::launch(const QStringList& arguments)
{
    // Started as at login, in the background: a user's launch opens the main window, which
    // would take the focus from the entry.
    auto app = std::make_unique<LumavertProcess>(
        *m_home, QStringList { QStringLiteral("--login-item") } + arguments);
    EXPECT_TRUE(app->waitUntilReady()) << app->log().toStdString();
    return app;
}

::testing::AssertionResult WholeAppTest::askAloud(LumavertProcess& app)
{
    const qsizetype from = app.log().size();
    const QString shortcut = QStringLiteral("ctrl+alt+a");
    if (!pressKeys(shortcut))
        return ::testing::AssertionFailure() << "the shortcut could not be pressed";
    if (!app.waitForLog(QStringLiteral("state → recording"), 20000, from))
        return ::testing::AssertionFailure() << "no recording began:\n"
                                             << app.log().mid(from).toStdString();
    if (!runProgram(QStringLiteral("paplay"),
            { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }))
        return ::testing::AssertionFailure() << "paplay failed";
    spinUntil([] { return false; }, 400);
    if (!pressKeys(shortcut))
        return ::testing::AssertionFailure() << "the shortcut could not be pressed again";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeAppTest::speak(LumavertProcess& app, bool release)
{
    const qsizetype from = app.log().size();
    const QStringList before = m_home->sessionFolders();
    // Lets the key tap settle after the previous key-up.
    spinUntil([] { return false; }, 300);
    setTalkKey(true);
    std::optional<QString> folder;
    const bool recording = spinUntil(
        [&] {
            const QStringList now = m_home->sessionFolders();
            for (const QString& candidate : now)
                if (!before.contains(candidate))
                    folder = candidate;
            return app.log().indexOf(QStringLiteral("state → recording"), from) >= 0 && folder
                && QFileInfo(*folder + QStringLiteral("/audio.caf")).size() > 4000;
        },
        20000);
    if (!recording) {
        setTalkKey(false);
        return ::testing::AssertionFailure() << "no recording began:\n"
                                             << app.log().mid(from).toStdString();
    }
    if (!runProgram(QStringLiteral("paplay"),
            { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech })) {
        setTalkKey(false);
        return ::testing::AssertionFailure() << "paplay failed";
    }
    spinUntil([] { return false; }, 400);
    if (release)
        setTalkKey(false);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeAppTest::speakToTheAgent(LumavertProcess& app)
{
    const qsizetype from = app.log().size();
    XTestKey shift(XK_Shift_L);
    if (!shift.isOpen())
        return ::testing::AssertionFailure() << "no XTest key for Shift";
    spinUntil([] { return false; }, 300);
    m_talkKey->set(true);
    spinUntil([] { return false; }, 60);
    shift.set(true);
    shift.set(false);
    if (!app.waitForLog(QStringLiteral("state → recording"), 20000, from)) {
        m_talkKey->set(false);
        return ::testing::AssertionFailure() << "no recording began:\n"
                                             << app.log().mid(from).toStdString();
    }
    spinUntil([] { return false; }, 500);
    const bool played = runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech });
    spinUntil([] { return false; }, 400);
    m_talkKey->set(false);
    if (!played)
        return ::testing::AssertionFailure() << "paplay failed";
    return ::testing::AssertionSuccess();
}

void WholeAppTest::releaseTalkKey()
{
    setTalkKey(false);
}

void WholeAppTest::pressTalkKey()
{
    setTalkKey(true);
}

void WholeAppTest::setTalkKey(bool down)
{
    m_talkKey->set(down);
}

std::optional<QString> WholeAppTest::waitForEnd(LumavertProcess& app, qsizetype from, int timeoutMs)
{
    static const QRegularExpression terminal(
        QStringLiteral("state → ((done|failed)\\([A-Za-z]+\\)|cancelled)"));
    std::optional<QString> found;
    spinUntil(
        [&] {
            const auto match = terminal.match(app.log(), from);
            if (match.hasMatch())
                found = match.captured(1);
            return found.has_value();
        },
        timeoutMs);
    return found;
}

void WholeAppTest::answerWith(const QString& text, int count)
{
    answerWith(FakeGeminiServer::Answer::json(200, interactionAnswer(text)), count);
}

void WholeAppTest::answerWith(const FakeGeminiServer::Answer& answer, int count)
{
    for (int i = 0; i < count; ++i)
        m_server->enqueue(kInteractions, answer);
}

void WholeAppTest::screenshot(const QString& name)
{
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    runProgram(QStringLiteral("import"),
        { QStringLiteral("-window"), QStringLiteral("root"),
            shots + QLatin1Char('/') + name + QStringLiteral(".png") });
}

bool WholeAppTest::pressKeys(const QString& keys)
{
    return runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys });
}

std::optional<Meeting> WholeAppTest::onlyMeeting() const
{
    const std::vector<Meeting> all = meetingStore().loadAll();
    if (all.size() != 1)
        return std::nullopt;
    return all.front();
}

std::optional<Meeting> WholeAppTest::waitForRecordingMeeting(int timeoutMs) const
{
    std::optional<Meeting> meeting;
    if (!spinUntil(
            [&] {
                meeting = onlyMeeting();
                return meeting && meeting->status == Meeting::Status::recording();
            },
            timeoutMs))
        return std::nullopt;
    return meeting;
}

QString WholeAppTest::takeMeetingNotes(StatusWatcherService& watcher)
{
    if (!spinUntil([&] { return !watcher.items().isEmpty(); }, 20000))
        return {};
    const QString item = watcher.items().last();
    return watcher.click(item, QStringLiteral("Take meeting notes")) ? item : QString();
}

QString WholeAppTest::dialogWindow(const QString& title, int timeoutMs)
{
    QString window;
    spinUntil(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$') });
            if (!spinUntil([&] { return search.state() == QProcess::NotRunning; }, 5000))
                return false;
            window = QString::fromUtf8(search.readAllStandardOutput()).section(u'\n', 0, 0);
            return !window.isEmpty();
        },
        timeoutMs);
    return window;
}

bool WholeAppTest::saveAs(const QString& title, const QString& path, const QString& screenshotName)
{
    const QString window = dialogWindow(title);
    if (window.isEmpty()
        || !runProgram(QStringLiteral("xdotool"),
            { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window }))
        return false;
    screenshot(screenshotName);
    // The name field has the focus and the proposed name.
    return pressKeys(QStringLiteral("ctrl+a"))
        && runProgram(QStringLiteral("xdotool"),
            { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path })
        && pressKeys(QStringLiteral("Return"));
}

void WholeAppTest::expectNoKeyWritten()
{
    const QList<QByteArray> forms = secretForms();
    QDirIterator files(
        m_home->root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        // Regular files only: a pipe would hold the run, a link to a device flood it. Nothing
        // the application writes comes near a gigabyte; a test's own sparse file does.
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile() || info.size() > 1024LL * 1024 * 1024)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++read;
        const QByteArray text = file.readAll();
        for (const QByteArray& form : forms)
            EXPECT_FALSE(text.contains(form))
                << "a secret (" << form.toStdString() << ") was written to " << path.toStdString();
    }
    EXPECT_GT(read, 0);
}

std::string AccessibleWholeAppTest::shown(AppAccessibleTree& tree)
{
    QStringList lines;
    for (const AccessibleNode& node : tree.walk())
        if (!node.name.isEmpty())
            lines << node.role + QStringLiteral(": ") + node.name;
    return lines.join(u'\n').toStdString();
}

::testing::AssertionResult AccessibleWholeAppTest::pickFirstTranslationLanguage(
    AppAccessibleTree& tree, LumavertProcess& app, StatusWatcherService& watcher,
    const QString& item)
{
    if (!spinUntil(
            [&] {
                const auto labels = watcher.menuLabels(item);
                return labels && labels->contains(QStringLiteral("Meeting notes…"));
            },
            10000)
        || !watcher.click(item, QStringLiteral("Meeting notes…")))
        return ::testing::AssertionFailure() << "no \"Meeting notes…\" in the status menu";
    if (!tree.waitForApplication())
        return ::testing::AssertionFailure() << "no application in the accessible tree";
    std::optional<AccessibleNode> tab;
    if (!spinUntil(
            [&] {
                return (tab = tree.find(QStringLiteral("page tab"), QStringLiteral("Transcript")))
                    .has_value();
            },
            20000)
        || !tree.act(*tab))
        return ::testing::AssertionFailure() << "no Transcript tab\n" << shown(tree);
    const auto translate = tree.waitForShown(QStringLiteral("Translate live"), 10000);
    if (!translate)
        return ::testing::AssertionFailure() << "no \"Translate live\"\n" << shown(tree);
    // The language list opens in the notepad, its search field taking the keys: Down goes to
    // the first language and Return picks it. The choice is kept in the settings.
    const auto picked = [&] {
        QFile file(m_home->settingsFile());
        return file.open(QIODevice::ReadOnly)
            && file.readAll().contains("\"meetingTranslateBannerSeen\"");
    };
    for (int attempt = 0; attempt < 3 && !picked(); ++attempt) {
        if (!tree.act(*translate))
            return ::testing::AssertionFailure() << translate->describe().toStdString();
        if (!tree.waitForShown(QStringLiteral("Search languages"), 10000))
            continue;
        if (!pressKeys(QStringLiteral("Down")) || !pressKeys(QStringLiteral("Return")))
            return ::testing::AssertionFailure() << "keys not pressed";
        spinUntil(picked, 5000);
    }
    if (!picked())
        return ::testing::AssertionFailure() << "no language was picked\n"
                                             << app.log().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace lumavert::test
