#include "app/shell/ShortcutOptions.h"
#include "app/shell/UrlCommands.h"
#include "tests/app/wayland/WaylandWhole.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// Linux's codes of keys, as a keyboard sends them to the compositor.
constexpr int leftShift = 42;
constexpr int leftMeta = 125;
constexpr int keyEscape = 1;
constexpr int keyReturn = 28;
constexpr int keyTab = 15;
constexpr int keyD = 32;
constexpr int keyW = 17;
constexpr int keyA = 30;

// Keys through mutter's own remote desktop, which asks no one: the compositor takes them as a
// keyboard's, so the shell's grabs (the custom shortcuts among them) see them. The session lives
// as long as this process's bus connection does.
class MutterKeys
{
public:
    MutterKeys()
    {
        QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            kService, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
            QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        m_session = reply.arguments().constFirst().value<QDBusObjectPath>().path();
        m_ready = !m_session.isEmpty() && call(QStringLiteral("Start"), {});
        // Mutter drops a session's first key.
        m_ready = m_ready && set(leftShift, true) && set(leftShift, false);
    }
    ~MutterKeys()
    {
        if (!m_session.isEmpty())
            call(QStringLiteral("Stop"), {});
    }
    bool isReady() const { return m_ready; }
    bool set(int code, bool down)
    {
        return call(QStringLiteral("NotifyKeyboardKeycode"), { uint(code), down });
    }
    // Presses the keys in order and lets them go in reverse, as a hand plays a shortcut.
    bool chord(std::initializer_list<int> codes)
    {
        bool ok = true;
        for (int code : codes)
            ok = set(code, true) && ok;
        for (auto code = std::rbegin(codes); code != std::rend(codes); ++code)
            ok = set(*code, false) && ok;
        return ok;
    }

private:
    static inline const QString kService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

    bool call(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            kService, m_session, QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message).type() == QDBusMessage::ReplyMessage;
    }

    QString m_session;
    bool m_ready = false;
};

const QString kMediaKeys = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");

// The application on the running binary in a headless GNOME Shell session, where no portal gives
// a talk key: the user adds custom shortcuts in GNOME's keyboard settings that run the
// application's commands (the settings daemon runs them), and the text lands through AT-SPI in
// native Wayland windows.
class GnomeSessionTest : public WholeAppTest
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LUMAVERT_GNOME_SESSION"))
            GTEST_SKIP() << "needs a headless GNOME Shell session (scripts/gnome-session)";
        // The application's windows on the accessibility bus, for the tests to read and press.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        WholeAppTest::SetUp();
    }

    void TearDown() override
    {
        if (m_keys)
            for (int code : { leftMeta, leftShift })
                m_keys->set(code, false);
        m_target.reset();
        m_keys.reset();
        // The session's settings outlive a test: the next one binds its own.
        runProgram(QStringLiteral("gsettings"),
            { QStringLiteral("reset"), kMediaKeys, QStringLiteral("custom-keybindings") });
        WholeAppTest::TearDown();
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    }

    virtual WaylandTarget target() const = 0;

    void startDesktop() override
    {
        const WaylandTarget wanted = target();
        m_target = std::make_unique<DesktopField>(wanted.kind, DesktopField::Display::wayland);
        ASSERT_TRUE(m_target->isReady());
        // GNOME focuses the window started last, unless a key came between its start and its
        // showing: the test's keys come after.
        ASSERT_TRUE(becomesFront(m_target->pid())) << "the target never became the active window\n"
                                                   << shellLog().toStdString();
        m_keys = std::make_unique<MutterKeys>();
        ASSERT_TRUE(m_keys->isReady()) << "mutter offers no remote desktop";
        bindCommand(keyD, UrlCommands::toggleHandsFreeOption);
    }

    // A custom shortcut as Settings › Keyboard › Custom Shortcuts makes one: Super+Shift+`key`
    // runs the application with `option`, in this launch's home. The script it runs marks each
    // run first, so a press the settings daemon had not grabbed yet can be told from one whose
    // command is still starting.
    void bindCommand(int key, const char* option)
    {
        const QString root = m_home->root();
        const QString name = QLatin1String(option).mid(2);
        const QString script = root + QStringLiteral("/") + name;
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho run >>%1/%4.runs\nexec env HOME=%1/home "
                                  "XDG_DATA_HOME=%1/data XDG_CONFIG_HOME=%1/config "
                                  "XDG_CACHE_HOME=%1/cache TMPDIR=%1/tmp %2 %3 "
                                  ">>%1/shortcuts.log 2>&1\n")
                       .arg(root,
                           qEnvironmentVariable(
                               "LUMAVERT_EXECUTABLE", QStringLiteral(LUMAVERT_EXECUTABLE)),
                           QString::fromLatin1(option), name)
                       .toUtf8());
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        const QString path
            = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/%1/")
                  .arg(name);
        const QString relocatable = kMediaKeys + QStringLiteral(".custom-keybinding:") + path;
        const QString letter = key == keyD ? QStringLiteral("d")
            : key == keyW                  ? QStringLiteral("w")
                                           : QStringLiteral("a");
        ASSERT_TRUE(runProgram(QStringLiteral("gsettings"),
            { QStringLiteral("set"), relocatable, QStringLiteral("name"), name }));
        ASSERT_TRUE(runProgram(QStringLiteral("gsettings"),
            { QStringLiteral("set"), relocatable, QStringLiteral("command"), script }));
        ASSERT_TRUE(runProgram(QStringLiteral("gsettings"),
            { QStringLiteral("set"), relocatable, QStringLiteral("binding"),
                QStringLiteral("<Super><Shift>") + letter }));
        m_bindings << QLatin1Char('\'') + path + QLatin1Char('\'');
        ASSERT_TRUE(runProgram(QStringLiteral("gsettings"),
            { QStringLiteral("set"), kMediaKeys, QStringLiteral("custom-keybindings"),
                QLatin1Char('[') + m_bindings.join(QLatin1Char(',')) + QLatin1Char(']') }));
        m_runs[key] = root + QStringLiteral("/") + name + QStringLiteral(".runs");
    }

    qsizetype runsOf(int key) const
    {
        QFile file(m_runs.value(key));
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }

    // Presses Super+Shift+`key`; true once its command has run, and once the running
    // application logged `taken` once more (the command is a second launch that hands it over).
    // A press the settings daemon has not grabbed yet runs nothing, and is pressed again.
    bool pressShortcut(int key, const QString& taken)
    {
        const qsizetype before = m_app ? m_app->log().count(taken) : 0;
        const qsizetype runs = runsOf(key);
        bool ran = false;
        for (int attempt = 0; attempt < 6 && !ran; ++attempt) {
            if (!m_keys->chord({ leftMeta, leftShift, key }))
                return false;
            ran = spinUntil([&] { return runsOf(key) > runs; }, 5000);
        }
        if (!ran)
            return false;
        return !m_app || spinUntil([&] { return m_app->log().count(taken) > before; }, 60000);
    }

    // Each change of the "talk key" is one press of the toggle: down starts, up finishes.
    void setTalkKey(bool down) override
    {
        if (down == m_on)
            return;
        m_on = down;
        EXPECT_TRUE(pressShortcut(keyD, QStringLiteral("hands-free toggle:")))
            << "the toggle never reached the application";
    }

    static std::string shown(AppAccessibleTree& tree)
    {
        std::string all;
        for (const AccessibleNode& node : tree.walk())
            all += node.describe().toStdString() + "\n";
        return all;
    }

    // What the shell said, for a failure message.
    static QString shellLog()
    {
        QFile file(qEnvironmentVariable("LUMAVERT_GNOME_LOG"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000))
                                              : QString();
    }

    std::unique_ptr<MutterKeys> m_keys;
    std::unique_ptr<DesktopField> m_target;
    LumavertProcess* m_app = nullptr;
    QStringList m_bindings;
    QHash<int, QString> m_runs;
    bool m_on = false;
};

class GnomeWholeTest : public GnomeSessionTest, public ::testing::WithParamInterface<WaylandTarget>
{
protected:
    WaylandTarget target() const override { return GetParam(); }
};

const QString kFirst = QStringLiteral("GNOME windows hear us.");
const QString kSecond = QStringLiteral("Spaced after the first.");

TEST_P(GnomeWholeTest, TheCustomShortcutLandsSpacedDictationsInANativeWaylandWindow)
{
    answerWith(kFirst);
    answerWith(kSecond);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    // The backends a GNOME session is given: no portal shortcuts, so the toggle stands in for
    // the key; the portal's screenshots, which GNOME asks the user for first.
    for (const char* choice : { "hands-free toggle: for a desktop shortcut",
             "screen pictures: the portal's screenshots" })
        EXPECT_TRUE(app->log().contains(QLatin1String(choice))) << app->log().toStdString();
    for (int dictation = 0; dictation < 2; ++dictation) {
        SCOPED_TRACE(dictation == 0 ? "first" : "second");
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app, false)) << app->log().toStdString();
        EXPECT_TRUE(app->log().indexOf(QStringLiteral("hands-free toggle: starting"), from) >= 0);
        EXPECT_TRUE(becomesFront(m_target->pid(), 3000)) << "the target lost the focus";
        releaseTalkKey();
        const auto end = waitForEnd(*app, from);
        ASSERT_EQ(end, QStringLiteral("done(inserted)")) << app->log().mid(from).toStdString();
        EXPECT_TRUE(
            app->log().indexOf(QStringLiteral("hands-free toggle: finishing the dictation"), from)
            >= 0);
        EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    }
    EXPECT_EQ(m_target->text(), kFirst + QLatin1Char(' ') + kSecond) << app->log().toStdString();
    // Still alive a moment after the last read of its window.
    spinUntil([&] { return !m_target->isRunning(); }, 1000);
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Targets, GnomeWholeTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk },
        WaylandTarget { "gtk4entry", DesktopField::Kind::gtk4Entry },
        WaylandTarget { "gtk4view", DesktopField::Kind::gtk4TextView },
        WaylandTarget { "qt6", DesktopField::Kind::qtWidgets }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

// The writing tools and the agent over a native Wayland GTK 3 entry, from custom shortcuts
// bound to their commands.
class GnomeCommandsTest : public GnomeSessionTest
{
protected:
    WaylandTarget target() const override { return { "gtk3", DesktopField::Kind::gtk }; }
};

// A misspelt word selected in the entry, the writing tools' command run from a custom
// shortcut, Check Grammar's answer put back with Replace: the entry holds the mended sentence.
TEST_F(GnomeCommandsTest, TheWritingToolsCommandMendsTheSelectionInANativeWaylandEntry)
{
    m_server->setResponder(
        [](const FakeGeminiServer::Request& request) -> std::optional<FakeGeminiServer::Answer> {
            if (!request.path.endsWith(":generateContent"))
                return std::nullopt;
            return FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("hello")));
        });
    bindCommand(keyW, ShortcutOptions::writingToolsOption);
    ASSERT_EQ(m_target->ask(QStringLiteral("set Say helo to all 0")), QStringLiteral("ok"));
    ASSERT_EQ(m_target->ask(QStringLiteral("select 4 8")), QStringLiteral("ok"));
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    EXPECT_TRUE(app->log().contains(QLatin1String("writing tools and Ask: for desktop shortcuts")))
        << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(becomesFront(m_target->pid(), 5000)) << "the entry is not the active window";
    ASSERT_TRUE(pressShortcut(keyW, QStringLiteral("desktop shortcut: writingTools")))
        << app->log().toStdString();
    ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Writing tools"), 20000))
        << app->log().toStdString();
    const auto tool = tree.waitForShown(QStringLiteral("Check Grammar"), 20000);
    ASSERT_TRUE(tool) << app->log().toStdString() << shown(tree);
    ASSERT_TRUE(tree.act(*tool)) << tool->describe().toStdString();
    const auto replace = tree.waitForShown(QStringLiteral("Replace"), 20000);
    ASSERT_TRUE(replace) << app->log().toStdString() << shown(tree);
    EXPECT_TRUE(m_server->requests().constLast().body.contains("helo"));
    ASSERT_TRUE(tree.act(*replace)) << replace->describe().toStdString();
    EXPECT_TRUE(spinUntil([&] { return m_target->text() == u"Say hello to all"; }, 20000))
        << m_target->text().toStdString() << "\n"
        << app->log().toStdString();
    EXPECT_TRUE(m_target->isRunning()) << "the GTK 3 entry died";
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// The Ask command's shortcut pressed once starts a spoken request, pressed again sends it: the
// request reaches the agent, and nothing is typed into the entry. GNOME has not been asked for
// screenshots, so the request goes without a picture rather than waiting on the question.
TEST_F(GnomeCommandsTest, TheAskCommandPressedTwiceSendsTheSpokenRequestToTheAgent)
{
    const QString request = QStringLiteral("What does this window say?");
    answerWith(request);
    const QByteArray agentModel = "/v1beta/models/gemini-3.5-flash:generateContent";
    m_server->enqueue(agentModel,
        FakeGeminiServer::Answer::json(200,
            generateAnswer(
                QStringLiteral("<answer from=\"screen\">It is an empty text entry.</answer>"))));
    bindCommand(keyA, ShortcutOptions::toggleAskOption);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    const qsizetype from = app->log().size();
    const QString taken = QStringLiteral("desktop shortcut: askAI");
    ASSERT_TRUE(pressShortcut(keyA, taken)) << app->log().toStdString();
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 20000, from))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    ASSERT_TRUE(pressShortcut(keyA, taken)) << app->log().mid(from).toStdString();
    ASSERT_TRUE(spinUntil([&] { return !m_server->requests(agentModel).isEmpty(); }, 30000))
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_server->requests(agentModel).first().body.contains(request.toUtf8()));
    EXPECT_TRUE(m_target->text().isEmpty()) << m_target->text().toStdString();
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// The settings on GNOME, over a native Wayland GTK 3 entry: what they say of the talk key, and
// the desktop's screenshot question asked from them.
class GnomeSettingsTest : public GnomeSessionTest
{
protected:
    WaylandTarget target() const override { return { "gtk3", DesktopField::Kind::gtk }; }

    // The settings opened at `anchor`, as a link from elsewhere opens them; the names of what
    // they show.
    QStringList openSettings(AppAccessibleTree& tree, const QString& anchor, const QString& wanted)
    {
        EXPECT_TRUE(openLink(QStringLiteral("lumavertmac://settings/") + anchor));
        EXPECT_TRUE(tree.waitForWindow(kSettings, 20000)) << m_app->log().toStdString();
        QStringList names;
        spinUntil(
            [&] {
                names = namesIn(tree);
                return names.contains(wanted);
            },
            20000);
        return names;
    }

    static QStringList namesIn(AppAccessibleTree& tree)
    {
        QStringList names;
        for (const AccessibleNode& node : tree.walk(kSettings))
            names << node.name;
        return names;
    }

    static inline const QString kSettings = QStringLiteral("Lumavert Settings");
};

// Where no held key is heard, the talk key's note says so and names the three commands a
// custom shortcut runs.
TEST_F(GnomeSettingsTest, TheTalkKeyNoteNamesTheCommandsForCustomShortcuts)
{
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    const QString lead = QStringLiteral("This desktop lets no app hear a held key.");
    QStringList names = openSettings(tree, QStringLiteral("dictation"), QString());
    QString note;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QString& name : namesIn(tree))
                if (name.startsWith(lead))
                    note = name;
            return !note.isEmpty();
        },
        20000))
        << shown(tree);
    for (const char* command :
        { "lumavert --toggle-hands-free", "lumavert --writing-tools", "lumavert --toggle-ask" })
        EXPECT_TRUE(note.contains(QLatin1String(command))) << note.toStdString();
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// GNOME asks "Allow Applications to Take Screenshots?" before a first picture. Turned on from
// the settings, the question comes from the shell; the settings say screenshots are off until
// the user allows them, whether the user refuses or leaves the question open.
struct ScreenshotAnswer
{
    const char* name;
    // The keys that answer the shell's question; none leaves it open.
    std::vector<int> keys;
    bool allowed;
    const char* logged;
};

void PrintTo(const ScreenshotAnswer& answer, std::ostream* out)
{
    *out << answer.name;
}

class GnomeScreenshotQuestionTest : public GnomeSettingsTest,
                                    public ::testing::WithParamInterface<ScreenshotAnswer>
{
};

TEST_P(GnomeScreenshotQuestionTest, TheSettingsSayScreenshotsAreOffUntilTheUserAllowsThem)
{
    const ScreenshotAnswer& answer = GetParam();
    // The "Screenshots are off for Lumavert" row's button, shown only while they are.
    const QString off = QStringLiteral("Turn On…");
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    const QStringList names = openSettings(tree, QStringLiteral("models"), off);
    // Nothing has been asked yet: no picture may be taken.
    ASSERT_TRUE(names.contains(off)) << shown(tree);
    const auto turnOn = tree.waitForShown(off, 10000);
    ASSERT_TRUE(turnOn) << shown(tree);
    const qsizetype from = app->log().size();
    ASSERT_TRUE(tree.act(*turnOn)) << turnOn->describe().toStdString();

    AppAccessibleTree shell(qEnvironmentVariableIntValue("LUMAVERT_GNOME_SHELL_PID"));
    ASSERT_TRUE(shell.waitForApplication());
    ASSERT_TRUE(
        shell.waitForShown(QStringLiteral("Allow Applications to Take Screenshots?"), 20000))
        << "the shell never asked";
    for (int key : answer.keys)
        ASSERT_TRUE(m_keys->chord({ key }));
    if (answer.logged) {
        EXPECT_TRUE(app->waitForLog(QLatin1String(answer.logged), 20000, from))
            << app->log().mid(from).toStdString();
    } else {
        // While the question is open the answer is the user's to give: nothing is taken for it.
        EXPECT_FALSE(app->log().mid(from).contains(QLatin1String("screenshot portal: asked")))
            << app->log().mid(from).toStdString();
    }
    const bool rowGoes
        = spinUntil([&] { return !namesIn(tree).contains(off); }, answer.allowed ? 20000 : 2000);
    EXPECT_EQ(rowGoes, answer.allowed) << shown(tree);
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Answers, GnomeScreenshotQuestionTest,
    ::testing::Values(ScreenshotAnswer { "refused", { keyEscape }, false,
                          "screenshot portal: asked; no pictures" },
        ScreenshotAnswer {
            "allowed", { keyTab, keyReturn }, true, "screenshot portal: asked; pictures allowed" },
        ScreenshotAnswer { "unanswered", {}, false, nullptr }),
    [](const ::testing::TestParamInfo<ScreenshotAnswer>& test) { return test.param.name; });

} // namespace
} // namespace lumavert::test
