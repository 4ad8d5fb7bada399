#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/support/FakeMeetingModel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

constexpr int kStateEditable = 7;
constexpr int kStateSelected = 23;

// What a keyboard or screen-reader user must be able to reach and work.
const QSet<QString> kControls
    = { QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("page tab"),
          QStringLiteral("check box"), QStringLiteral("radio button"), QStringLiteral("combo box"),
          QStringLiteral("link"), QStringLiteral("menu item"), QStringLiteral("button menu") };
const QSet<QString> kPressActions
    = { QStringLiteral("Press"), QStringLiteral("Toggle"), QStringLiteral("ShowMenu") };
// Typed into rather than pressed: named and reached by the keyboard all the same.
const QSet<QString> kFields = { QStringLiteral("entry"), QStringLiteral("text"),
    QStringLiteral("password text"), QStringLiteral("slider"), QStringLiteral("spin button") };

// Desktop files in the launch's own data folder, each for an application of this id and name.
bool installApplications(const AppHome& home, const QList<std::pair<QString, QString>>& apps)
{
    const QString folder = home.root() + QStringLiteral("/data/applications");
    if (!QDir().mkpath(folder))
        return false;
    for (const auto& [id, name] : apps) {
        QFile file(folder + QLatin1Char('/') + id + QStringLiteral(".desktop"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n")
                       .arg(name)
                       .toUtf8());
    }
    return true;
}

class AccessibleWholeTest : public AccessibleWholeAppTest
{
protected:
    // A second launch hands its arguments to the running one and ends.
    void launchAgain(const QStringList& arguments)
    {
        LumavertProcess second(*m_home, arguments);
        EXPECT_TRUE(spinUntil([&] { return !second.isRunning(); }, 20000));
    }
    // Every enabled control is named, can be pressed and takes the keyboard focus.
    static void expectOperable(const QList<AccessibleNode>& nodes)
    {
        for (const AccessibleNode& node : nodes) {
            if (!kControls.contains(node.role) || !node.has(AppAccessibleTree::stateSensitive))
                continue;
            SCOPED_TRACE(node.describe().toStdString());
            EXPECT_FALSE(node.name.trimmed().isEmpty());
            const bool pressable = std::any_of(node.actions.begin(), node.actions.end(),
                [](const QString& action) { return kPressActions.contains(action); });
            EXPECT_TRUE(pressable);
            EXPECT_TRUE(node.has(AppAccessibleTree::stateFocusable));
        }
    }
    // Controls, and the fields a user types into, each named and taking the keyboard focus.
    static void expectReachable(AppAccessibleTree& tree, const QList<AccessibleNode>& nodes)
    {
        expectOperable(nodes);
        for (const AccessibleNode& node : nodes) {
            if (!kFields.contains(node.role) || !node.has(AppAccessibleTree::stateSensitive)
                || !node.has(kStateEditable))
                continue;
            SCOPED_TRACE(node.describe().toStdString());
            // Qt names no password field, whatever name it is given: its description (its
            // placeholder) says what it is.
            EXPECT_FALSE(
                node.name.trimmed().isEmpty() && tree.description(node).trimmed().isEmpty())
                << tree.ancestry(node).toStdString() << " described as \""
                << tree.description(node).toStdString() << "\"";
            EXPECT_TRUE(node.has(AppAccessibleTree::stateFocusable));
        }
    }
    // Tab goes round every enabled control of the active window, those scrolled out of view
    // included.
    static void expectTabReachesAll(AppAccessibleTree& tree, const QString& window)
    {
        QList<AccessibleNode> controls;
        for (const AccessibleNode& node : tree.walk(window))
            if ((kControls.contains(node.role)
                    || (kFields.contains(node.role) && node.has(kStateEditable)))
                && node.has(AppAccessibleTree::stateSensitive))
                controls.append(node);
        QList<AccessibleNode> cycle = tree.tabCycle(int(controls.size()) * 2 + 10);
        std::optional<AccessibleNode> now = tree.focused();
        const auto inCycle = [&](const AccessibleNode& control) {
            return std::any_of(cycle.begin(), cycle.end(), [&](const AccessibleNode& each) {
                return each.element == control.element;
            }) || (now && now->element == control.element);
        };
        // A loaded machine can leave a focus change unread between two presses: a control
        // missed once goes round once more before it counts as unreachable.
        if (!std::all_of(controls.begin(), controls.end(), inCycle)) {
            cycle += tree.tabCycle(int(controls.size()) * 2 + 10);
            now = tree.focused();
        }
        for (const AccessibleNode& control : controls) {
            const bool reached = inCycle(control);
            // Qt 6.4 calls a disabled Qt Quick item sensitive all the same; it takes no focus,
            // from Tab or when asked. One that takes it when asked belongs in the Tab order.
            if (reached || !tree.takesFocus(control))
                continue;
            ADD_FAILURE() << "Tab never reaches " << tree.ancestry(control).toStdString()
                          << "; it goes " << names(cycle) << "; last in "
                          << (cycle.isEmpty() ? std::string()
                                              : tree.ancestry(cycle.last()).toStdString());
        }
    }
    static std::string names(const QList<AccessibleNode>& nodes)
    {
        QStringList each;
        for (const AccessibleNode& node : nodes)
            each << node.role + QLatin1Char(' ') + node.name;
        return each.join(QStringLiteral(" → ")).toStdString();
    }
    // The window's elements once a page's views have all come: two walks in a row agree.
    static QList<AccessibleNode> settled(AppAccessibleTree& tree, const QString& window)
    {
        QList<AccessibleNode> last = tree.walk(window);
        spinUntil(
            [&] {
                QList<AccessibleNode> now = tree.walk(window);
                const bool same = now.size() == last.size();
                last = std::move(now);
                return same;
            },
            10000);
        return last;
    }
    // The title of a window shown that is not among `before`; empty when none comes.
    static QString newWindow(AppAccessibleTree& tree, const QStringList& before)
    {
        QString found;
        spinUntil(
            [&] {
                for (const QString& title : tree.windows())
                    if (!before.contains(title))
                        found = title;
                return !found.isEmpty();
            },
            20000);
        return found;
    }
    // The main window's element once one of this name shows, the page being there.
    static bool pageShows(AppAccessibleTree& tree, const QString& name)
    {
        return tree.waitForShown(name, 20000).has_value();
    }
    static int countControls(const QList<AccessibleNode>& nodes)
    {
        return int(std::count_if(nodes.begin(), nodes.end(),
            [](const AccessibleNode& node) { return kControls.contains(node.role); }));
    }
};

// The main window and every tab of the settings window, as a screen reader walks them: each
// button and tab has a name, a press action and the keyboard focus; each tab opens when pressed,
// and Tab goes round its controls and fields.
TEST_F(AccessibleWholeTest, EveryButtonAndTabOfTheWindowsIsNamedAndPressable)
{
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.isConnected());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();

    launchAgain({});
    ASSERT_TRUE(spinUntil([&] { return tree.windows().size() == 1; }, 20000))
        << app->log().toStdString();
    const QString mainWindow = tree.windows().constFirst();
    const QList<AccessibleNode> main = tree.walk(mainWindow);
    EXPECT_GT(countControls(main), 5) << "the main window shows hardly any control";
    {
        SCOPED_TRACE("main window");
        expectOperable(main);
    }
    // Its menus, opened as a screen reader opens them.
    for (const AccessibleNode& node : main) {
        if (node.name != u"Theme")
            continue;
        SCOPED_TRACE("theme menu");
        ASSERT_TRUE(tree.act(node)) << node.describe().toStdString();
        QList<AccessibleNode> items;
        ASSERT_TRUE(spinUntil(
            [&] {
                items.clear();
                for (const AccessibleNode& shown : tree.walk(mainWindow))
                    if (shown.role == u"menu item")
                        items.append(shown);
                return items.size() >= 3;
            },
            10000));
        expectOperable(items);
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), { "key", "Escape" }), 0);
    }

    launchAgain({ QStringLiteral("lumavertmac://settings") });
    ASSERT_TRUE(spinUntil([&] { return tree.windows().size() == 2; }, 20000))
        << app->log().toStdString();
    QString settingsWindow;
    for (const QString& title : tree.windows())
        if (title != mainWindow)
            settingsWindow = title;
    QList<AccessibleNode> tabs;
    for (const AccessibleNode& node : tree.walk(settingsWindow))
        if (node.role == u"page tab")
            tabs.append(node);
    ASSERT_GE(tabs.size(), 5);
    // The keys go to the settings window.
    const QString settingsId = dialogWindow(settingsWindow);
    ASSERT_FALSE(settingsId.isEmpty());
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), { "windowactivate", "--sync", settingsId }),
        0);
    for (const AccessibleNode& tab : tabs) {
        SCOPED_TRACE(tab.name.toStdString());
        ASSERT_TRUE(tree.act(tab)) << tab.describe().toStdString();
        EXPECT_TRUE(spinUntil(
            [&] {
                for (const AccessibleNode& node : tree.walk())
                    if (node.role == u"page tab" && node.name == tab.name)
                        return node.has(kStateSelected);
                return false;
            },
            10000));
        expectOperable(tree.walk());
        expectReachable(tree, settled(tree, settingsWindow));
        expectTabReachesAll(tree, settingsWindow);
    }
    EXPECT_TRUE(app->isRunning());
    EXPECT_TRUE(app->quit());
}

// Every page of the main window, a meeting's and a voice message's own page, a new draft and the
// writing tools' panel, as a screen reader and a keyboard user meet them: each control and field
// is named, pressable and takes the focus, and Tab goes round the controls of the main window and
// of the panel.
TEST_F(AccessibleWholeTest, EveryPageAndPanelIsNamedPressableAndReachedByTab)
{
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    Meeting meeting(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-7200), false);
    meeting.title = QStringLiteral("Roadmap review");
    meeting.titleIsUser = true;
    meeting.duration = 120;
    meeting.status = Meeting::Status::ready();
    meeting.transcript = { { QStringLiteral("Ana"), QStringLiteral("We ship on Friday."), 0.0 } };
    meeting.summary = QStringLiteral("The release ships on Friday.");
    meeting.actionItems = { QStringLiteral("Ana writes the release notes") };
    ASSERT_TRUE(store.save(meeting).has_value());
    ASSERT_TRUE(QFile::copy(m_speech, store.audioURL(meeting.id)));
    Meeting note(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-600), true);
    note.setKind(Meeting::Kind::voiceMessage);
    note.title = QStringLiteral("Dinner plans");
    note.titleIsUser = true;
    note.duration = 75;
    note.status = Meeting::Status::ready();
    note.sourcePath = m_speech;
    note.sourceName = QStringLiteral("note.ogg");
    note.transcript = { { QStringLiteral("Lena"), QStringLiteral("Wir essen um acht."), 0.0 } };
    ASSERT_TRUE(store.save(note).has_value());
    // The Style page's strips show these whatever the machine has installed, a mail
    // application among them.
    ASSERT_TRUE(installApplications(*m_home,
        { { QStringLiteral("org.mozilla.Thunderbird"), QStringLiteral("Thunderbird") },
            { QStringLiteral("org.gnome.Geary"), QStringLiteral("Geary") },
            { QStringLiteral("com.slack.Slack"), QStringLiteral("Slack") },
            { QStringLiteral("org.signal.Signal"), QStringLiteral("Signal") },
            { QStringLiteral("code"), QStringLiteral("Visual Studio Code") } }));

    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    launchAgain({});
    ASSERT_TRUE(spinUntil([&] { return tree.windows().size() == 1; }, 20000))
        << app->log().toStdString();
    const QString mainWindow = tree.windows().constFirst();

    // Each page opened from the sidebar as a screen reader opens it.
    for (const QString& page : { QStringLiteral("Dictation"), QStringLiteral("Drafts"),
             QStringLiteral("Meetings"), QStringLiteral("Transcribe"),
             QStringLiteral("Writing tools"), QStringLiteral("Style"), QStringLiteral("Dictionary"),
             QStringLiteral("Snippets"), QStringLiteral("Insights") }) {
        SCOPED_TRACE(page.toStdString());
        const auto button = tree.find(QStringLiteral("push button"), page, mainWindow);
        ASSERT_TRUE(button);
        ASSERT_TRUE(tree.act(*button));
        EXPECT_TRUE(spinUntil(
            [&] {
                const auto now = tree.find(QStringLiteral("push button"), page, mainWindow);
                return now && now->has(kStateSelected);
            },
            10000));
        const QList<AccessibleNode> shown = settled(tree, mainWindow);
        expectReachable(tree, shown);
        expectTabReachesAll(tree, mainWindow);
    }
    {
        SCOPED_TRACE("a meeting's page");
        ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://meetings")));
        const auto row = tree.waitForShown(meeting.title, 20000);
        ASSERT_TRUE(row);
        ASSERT_TRUE(tree.act(*row)) << row->describe().toStdString();
        EXPECT_TRUE(pageShows(tree, QStringLiteral("Play"))) << app->log().toStdString();
        expectReachable(tree, settled(tree, mainWindow));
        // A question typed, so that its Ask button is on.
        std::optional<AccessibleNode> field;
        for (const AccessibleNode& node : tree.walk(mainWindow))
            if (kFields.contains(node.role) && node.has(kStateEditable)
                && node.has(AppAccessibleTree::stateShowing))
                field = node;
        ASSERT_TRUE(field);
        ASSERT_TRUE(tree.click(*field));
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("xdotool"), { "type", "--delay", "20", "When do we ship?" }),
            0);
        expectTabReachesAll(tree, mainWindow);
    }
    {
        SCOPED_TRACE("a voice message's page");
        ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://transcribe")));
        const auto row = tree.waitForShown(QStringLiteral("Voice message, Dinner plans"), 20000);
        ASSERT_TRUE(row);
        ASSERT_TRUE(tree.act(*row)) << row->describe().toStdString();
        EXPECT_TRUE(pageShows(tree, QStringLiteral("Export"))) << app->log().toStdString();
        expectReachable(tree, settled(tree, mainWindow));
        expectTabReachesAll(tree, mainWindow);
        // A quiet button pressed as a screen reader presses it does what a click does.
        const auto summarize
            = tree.find(QStringLiteral("push button"), QStringLiteral("Summarize"), mainWindow);
        ASSERT_TRUE(summarize);
        const qsizetype asked = m_server->requests().size();
        ASSERT_TRUE(tree.act(*summarize));
        EXPECT_TRUE(spinUntil([&] { return m_server->requests().size() > asked; }, 20000))
            << "pressing Summarize asked nothing";
    }
    {
        SCOPED_TRACE("a new draft");
        const QStringList before = tree.windows();
        ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://drafts/new")));
        const QString panel = newWindow(tree, before);
        ASSERT_FALSE(panel.isEmpty()) << app->log().toStdString();
        expectReachable(tree, settled(tree, panel));
        // Words in the draft, so that its buttons are on.
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                      { "type", "--delay", "20", "Notes for the train" }),
            0);
        expectTabReachesAll(tree, panel);
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), { "key", "Escape" }), 0);
        EXPECT_TRUE(spinUntil([&] { return !tree.windows().contains(panel); }, 10000));
    }
    {
        SCOPED_TRACE("writing tools");
        ASSERT_EQ(m_field->ask(QStringLiteral("set their going too the station 0")),
            QStringLiteral("ok"));
        ASSERT_TRUE(activate(*m_field));
        ASSERT_EQ(m_field->ask(QStringLiteral("select 0 32")), QStringLiteral("ok"));
        const QStringList before = tree.windows();
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("xdotool"), { "key", "--clearmodifiers", "ctrl+alt+space" }),
            0);
        const QString panel = newWindow(tree, before);
        ASSERT_FALSE(panel.isEmpty()) << app->log().toStdString();
        expectReachable(tree, settled(tree, panel));
        expectTabReachesAll(tree, panel);
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), { "key", "Escape" }), 0);
        EXPECT_TRUE(spinUntil([&] { return !tree.windows().contains(panel); }, 10000));
    }
    {
        SCOPED_TRACE("onboarding");
        const QStringList before = tree.windows();
        ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://onboarding")));
        const QString window = newWindow(tree, before);
        ASSERT_FALSE(window.isEmpty()) << app->log().toStdString();
        expectReachable(tree, settled(tree, window));
        expectTabReachesAll(tree, window);
    }
    EXPECT_TRUE(app->isRunning());
    EXPECT_TRUE(app->quit());
}

// A spoken question's answer from the web, as a screen reader and a keyboard user meet the Ask
// panel: its buttons, sources and search suggestions are named, pressable and take the focus,
// and once a click in its field gives the panel the keyboard, Tab goes round them.
TEST_F(AccessibleWholeTest, TheAskPanelIsNamedPressableAndReachedByTab)
{
    const QByteArray answerPath = "/v1beta/models/gemini-3.5-flash:generateContent";
    answerWith(QStringLiteral("When does the last train to Lyon leave tonight?"));
    const QJsonObject source { { "web",
        QJsonObject { { "uri", "https://www.sncf-connect.com" }, { "title", "SNCF Connect" } } } };
    const QJsonObject grounding { { "groundingChunks", QJsonArray { source } },
        { "webSearchQueries", QJsonArray { "last train Paris Lyon" } } };
    const QJsonObject candidate { { "finishReason", "STOP" }, { "groundingMetadata", grounding },
        { "content",
            QJsonObject { { "parts",
                QJsonArray { QJsonObject {
                    { "text", "The last TGV leaves Paris Gare de Lyon at 21:59." } } } } } } };
    m_server->enqueue(answerPath,
        FakeGeminiServer::Answer::json(200,
            QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } })
                .toJson(QJsonDocument::Compact)));
    m_home->set(QStringLiteral("shortcut.askAI"), QStringLiteral("Ctrl+Alt+A"));
    // With voice commands off the shortcut asks in the panel, not the voice agent.
    m_home->set(QStringLiteral("voiceCommands"), false);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();

    const qsizetype from = app->log().size();
    ASSERT_TRUE(askAloud(*app));
    const QString panel = QStringLiteral("Ask Lumavert");
    ASSERT_TRUE(tree.waitForShown(QStringLiteral("SNCF Connect"), 30000))
        << app->log().mid(from).toStdString();
    // The answer's reveal.
    spinUntil([] { return false; }, 1500);
    const QList<AccessibleNode> shown = settled(tree, panel);
    EXPECT_GE(countControls(shown), 4) << names(shown);
    expectReachable(tree, shown);

    const auto field = tree.find(QStringLiteral("text"), QStringLiteral("Ask a follow-up…"), panel);
    ASSERT_TRUE(field);
    ASSERT_TRUE(tree.click(*field));
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto now = tree.focused();
            return now && now->element == field->element;
        },
        10000));
    expectTabReachesAll(tree, panel);
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(spinUntil([&] { return !tree.windows().contains(panel); }, 10000));
    EXPECT_TRUE(app->isRunning());
    EXPECT_TRUE(app->quit());
}

// A call's offer card, and the notepad of the notes taken from it, as a screen reader and a
// keyboard user meet them. The card never takes the keyboard, so that a dictation keeps landing
// where the user types: its buttons are named and pressed as a screen reader presses them. The
// notepad takes the keyboard when activated, and Tab goes round each of its tabs; its list of
// languages to translate into opens inside it with its search, its languages named.
TEST_F(AccessibleWholeTest, TheMeetingCardAndNotepadAreNamedPressableAndReachedByTab)
{
    auto model = std::make_shared<FakeMeetingModel>();
    m_server->setResponder([model](const auto& request) { return model->answer(request); });
    auto call = std::make_unique<DesktopField>(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/call_window.py"),
        QStringList { QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom Meeting"),
            QStringLiteral("--zoom-captions") });
    ASSERT_TRUE(call->isReady());
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();

    const QString card = QStringLiteral("Lumavert meeting card");
    ASSERT_TRUE(tree.waitForWindow(card, 60000)) << app->log().toStdString();
    std::optional<AccessibleNode> takeNotes;
    ASSERT_TRUE(spinUntil(
        [&] {
            return (takeNotes
                = tree.find(QStringLiteral("push button"), QStringLiteral("Take notes"), card))
                .has_value();
        },
        20000))
        << names(tree.walk(card));
    {
        SCOPED_TRACE("the offer card");
        const QList<AccessibleNode> shown = settled(tree, card);
        EXPECT_GE(countControls(shown), 3) << names(shown);
        expectReachable(tree, shown);
    }
    ASSERT_TRUE(tree.act(*takeNotes));
    const QString notepad = QStringLiteral("Notepad");
    ASSERT_TRUE(tree.waitForWindow(notepad, 30000)) << app->log().toStdString();
    ASSERT_TRUE(waitForRecordingMeeting()) << app->log().toStdString();
    const QString notepadId = dialogWindow(notepad);
    ASSERT_FALSE(notepadId.isEmpty());
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), { "windowactivate", "--sync", notepadId }), 0);

    QList<AccessibleNode> tabs;
    ASSERT_TRUE(spinUntil(
        [&] {
            tabs.clear();
            for (const AccessibleNode& node : tree.walk(notepad))
                if (node.role == u"page tab")
                    tabs.append(node);
            return tabs.size() >= 3;
        },
        10000))
        << names(tree.walk(notepad));
    for (const AccessibleNode& tab : tabs) {
        SCOPED_TRACE(tab.name.toStdString());
        ASSERT_TRUE(tree.act(tab));
        EXPECT_TRUE(spinUntil(
            [&] {
                for (const AccessibleNode& node : tree.walk(notepad))
                    if (node.role == u"page tab" && node.name == tab.name)
                        return node.has(kStateSelected);
                return false;
            },
            10000));
        expectReachable(tree, settled(tree, notepad));
        expectTabReachesAll(tree, notepad);
    }

    SCOPED_TRACE("the languages to translate into");
    const auto transcript
        = tree.find(QStringLiteral("page tab"), QStringLiteral("Transcript"), notepad);
    ASSERT_TRUE(transcript);
    ASSERT_TRUE(tree.act(*transcript));
    std::optional<AccessibleNode> translate;
    ASSERT_TRUE(spinUntil(
        [&] {
            return (translate = tree.find(
                        QStringLiteral("button menu"), QStringLiteral("Translate live"), notepad))
                .has_value();
        },
        10000))
        << names(tree.walk(notepad));
    tree.listenForFocus();
    ASSERT_TRUE(tree.act(*translate));
    // The list comes up with its search taking the keys; Down chooses the first language, and
    // the focus is announced.
    spinUntil([] { return false; }, 500);
    ASSERT_TRUE(pressKeys(QStringLiteral("Down")));
    const auto chosen = tree.announcedFocus(QStringLiteral("menu item"), 10000);
    ASSERT_TRUE(chosen) << app->log().toStdString();
    const auto menu = tree.parent(*chosen);
    ASSERT_TRUE(menu);
    const QList<AccessibleNode> items = tree.children(*menu);
    EXPECT_GE(countControls(items), 4) << names(items);
    // The arrows move the focus in a menu, not Tab: each item is named and pressable.
    for (const AccessibleNode& item : items) {
        if (item.role != u"menu item" || !item.has(AppAccessibleTree::stateSensitive))
            continue;
        SCOPED_TRACE(item.describe().toStdString());
        EXPECT_FALSE(item.name.trimmed().isEmpty());
        EXPECT_TRUE(item.actions.contains(QStringLiteral("Press")));
    }
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(app->isRunning());
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
