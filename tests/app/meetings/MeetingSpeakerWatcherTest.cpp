#include "app/meetings/MeetingSpeakerWatcher.h"

#include "core/meetings/CallMarkers.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWorkspace.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <mutex>

using namespace lumavert;
using namespace std::chrono_literals;
using Role = Accessibility::Role;
using Node = FakeAccessibilityReader::Node;
using Source = MeetingSpeakerWatcher::Source;

namespace {

class Owner final : public MeetingSpeakerWatcher::Owner
{
public:
    double recordingSeconds() override { return seconds; }
    void save(const MeetingRoster& roster, const MeetingCaptions& captions) override
    {
        saves.push_back({ roster, captions.app, captions.lines });
    }
    void live(const MeetingLiveCall& call) override { lives.push_back(call); }

    struct Save
    {
        MeetingRoster roster;
        QString app;
        std::vector<CaptionMerger::Line> lines;
    };
    double seconds = 0;
    std::vector<Save> saves;
    std::vector<MeetingLiveCall> lives;
};

class Exposer final : public MeetingSpeakerWatcher::Exposer
{
public:
    void expose(qint32 pid, const QString&) override { calls << QStringLiteral("on %1").arg(pid); }
    void unexpose(qint32 pid) override { calls << QStringLiteral("off %1").arg(pid); }
    QStringList calls;
};

// Builds a tree in the fake reader: every node names its children by key.
class Tree
{
public:
    explicit Tree(FakeAccessibilityReader& reader)
        : m_reader(reader)
    {
    }

    QString add(const QString& key, Node node, const QStringList& children = {})
    {
        node.children = children;
        for (const QString& child : children)
            m_reader.update(child, [&key](Node& each) { each.parent = key; });
        m_reader.add(key, std::move(node));
        return key;
    }
    QString text(const QString& key, const QString& shown)
    {
        Node node;
        node.role = Role::staticText;
        node.text = shown;
        return add(key, node);
    }
    QString withClass(const QString& key, const QString& classes, const QStringList& children,
        Role role = Role::group)
    {
        Node node;
        node.role = role;
        node.attributes = QHash<QString, QString> { { QStringLiteral("class"), classes } };
        return add(key, node, children);
    }
    // A Meet tile: its name label and, when wanted, the speaking and muted marks.
    QString tile(const QString& key, const QString& name, bool speaking, bool muted = false)
    {
        QStringList inside { withClass(key + QStringLiteral("-label"), QStringLiteral("XEazBc"),
            { text(key + QStringLiteral("-name"), name) }) };
        if (muted)
            inside << withClass(key + QStringLiteral("-mute"), QStringLiteral("FTMc0c"), {});
        return withClass(
            key, speaking ? QStringLiteral("oZRSLe kssMZb") : QStringLiteral("oZRSLe"), inside);
    }
    QString caption(const QString& key, const QString& speaker, const QString& spoken)
    {
        return withClass(key, QStringLiteral("nMcdL"),
            { withClass(key + QStringLiteral("-who"), QStringLiteral("NWpY1d"),
                  { text(key + QStringLiteral("-whoText"), speaker) }),
                withClass(key + QStringLiteral("-what"), QStringLiteral("ygicle"),
                    { text(key + QStringLiteral("-whatText"), spoken) }) });
    }
    QString webArea(const QString& key, const QString& address, const QStringList& children)
    {
        Node node;
        node.role = Role::webArea;
        node.document = address;
        return add(key, node, children);
    }
    QString window(const QString& key, const QStringList& children,
        const std::optional<QString>& title = {}, const std::optional<QString>& id = {})
    {
        Node node;
        node.role = Role::window;
        node.name = title;
        node.accessibleId = id;
        return add(key, node, children);
    }
    void application(const QString& key, qint32 pid, const QStringList& windows)
    {
        Node node;
        node.pid = pid;
        node.role = Role::application;
        add(key, node, windows);
    }

private:
    FakeAccessibilityReader& m_reader;
};

class MeetingSpeakerWatcherTest : public ::testing::Test
{
protected:
    MeetingSpeakerWatcherTest()
        : tree(*reader)
    {
    }

    MeetingSpeakerWatcher& watcher()
    {
        if (!m_watcher)
            m_watcher = std::make_unique<MeetingSpeakerWatcher>(
                MeetingSpeakerWatcher::Services {
                    reader, nullptr, nullptr, workspace, nullptr, exposer, &clock },
                owner, userName);
        return *m_watcher;
    }

    void runs(qint32 pid, const char* id)
    {
        Workspace::ClientWindow window;
        window.processIdentifier = pid;
        window.bundleIdentifier = QString::fromLatin1(id);
        if (!workspace->clients)
            workspace->clients.emplace();
        workspace->clients->push_back(window);
    }

    // Firefox showing a Meet call with the given tiles and captions.
    void meetTab(const QStringList& tiles, const QStringList& captions = {})
    {
        QStringList inside = tiles;
        if (!captions.isEmpty())
            inside << tree.withClass(
                QStringLiteral("captions"), QStringLiteral("a4cQT"), captions, Role::landmark);
        tree.application(QStringLiteral("firefox"), 30,
            { tree.window(QStringLiteral("ffwin"),
                { tree.webArea(QStringLiteral("meet"),
                    QStringLiteral("https://meet.google.com/abc-defg-hij"), inside) }) });
        reader->update(QStringLiteral("captions"),
            [](Node& node) { node.description = QStringLiteral("Captions"); });
        runs(30, "firefox");
    }

    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<Exposer> exposer = std::make_shared<Exposer>();
    FakeClock clock;
    Owner owner;
    QString userName = QStringLiteral("Bob Stone");
    Tree tree;

private:
    std::unique_ptr<MeetingSpeakerWatcher> m_watcher;
};

TEST_F(MeetingSpeakerWatcherTest, AMeetTabIsFoundReadAndStored)
{
    meetTab({ tree.tile(QStringLiteral("t1"), QStringLiteral("Ann Lee"), true),
        tree.tile(QStringLiteral("t2"), QStringLiteral("Bob Stone"), false),
        tree.tile(QStringLiteral("t3"), QStringLiteral("Cy Moe"), true, true) });
    owner.seconds = 12;
    watcher().pollNow();

    ASSERT_EQ(owner.lives.size(), 1u);
    EXPECT_EQ(owner.lives[0].app, QStringLiteral("Google Meet"));
    EXPECT_EQ(owner.lives[0].speaking, QStringList { QStringLiteral("Ann Lee") })
        << "a muted tile with a speaking mark does not speak";
    EXPECT_EQ(watcher().roster().me, QStringLiteral("Bob Stone"));
    EXPECT_EQ(watcher().callWindow(), FakeAccessibilityReader::element(QStringLiteral("ffwin")));
    // Setting the application's name is a change: the first reading is stored.
    ASSERT_EQ(owner.saves.size(), 1u);
    EXPECT_EQ(owner.saves[0].app, QStringLiteral("Google Meet"));
    EXPECT_EQ(owner.saves[0].roster.people.size(), 3);

    // The user speaks: shown as "You", kept by name.
    reader->update(QStringLiteral("t2"), [](Node& node) {
        node.attributes = QHash<QString, QString> { { QStringLiteral("class"),
            QStringLiteral("oZRSLe kssMZb") } };
    });
    clock.advance(350ms);
    watcher().pollNow();
    ASSERT_EQ(owner.lives.size(), 2u);
    EXPECT_EQ(owner.lives[1].speaking,
        (QStringList { QStringLiteral("Ann Lee"), QStringLiteral("You") }));
    EXPECT_EQ(owner.saves.size(), 1u) << "stored at most once in five seconds";

    clock.advance(350ms);
    watcher().pollNow();
    EXPECT_EQ(owner.lives.size(), 2u) << "nothing new to tell";

    clock.advance(5s);
    watcher().pollNow();
    EXPECT_EQ(owner.saves.size(), 2u);
    watcher().stop();
    EXPECT_EQ(owner.saves.size(), 3u) << "stop stores whatever the time";
}

TEST_F(MeetingSpeakerWatcherTest, CaptionsOnScreenBeforeTheFirstReadingNeverCount)
{
    meetTab({ tree.tile(QStringLiteral("t1"), QStringLiteral("Ann Lee"), true),
                tree.tile(QStringLiteral("t2"), QStringLiteral("Bob Stone"), false) },
        { tree.caption(
            QStringLiteral("c1"), QStringLiteral("Ann Lee"), QStringLiteral("Old words")) });
    watcher().pollNow();
    EXPECT_TRUE(watcher().captionLines().empty());

    reader->update(QStringLiteral("captions"),
        [](Node& node) { node.children->append(QStringLiteral("c2")); });
    tree.caption(QStringLiteral("c2"), QStringLiteral("Bob Stone"), QStringLiteral("New words"));
    reader->update(
        QStringLiteral("c2"), [](Node& node) { node.parent = QStringLiteral("captions"); });
    owner.seconds = 3;
    clock.advance(350ms);
    watcher().pollNow();
    ASSERT_EQ(watcher().captionLines().size(), 1u);
    EXPECT_EQ(watcher().captionLines()[0].text, QStringLiteral("New words"));
    ASSERT_TRUE(owner.lives.back().line);
    EXPECT_EQ(owner.lives.back().line->speaker, QStringLiteral("You"));
    EXPECT_EQ(watcher().captionLines()[0].speaker, QStringLiteral("Bob Stone"));
}

TEST_F(MeetingSpeakerWatcherTest, ACaptionsOnlyWindowIsReadOnlyWhenASearchAdoptsIt)
{
    meetTab({},
        { tree.caption(QStringLiteral("c1"), QStringLiteral("Ann Lee"), QStringLiteral("Hi")) });
    watcher().pollNow();
    ASSERT_EQ(owner.lives.size(), 1u);
    reader->update(
        QStringLiteral("c1-whatText"), [](Node& node) { node.text = QStringLiteral("Hi there"); });

    // No tiles: skipped until the next search, more than five seconds later.
    clock.advance(5s);
    watcher().pollNow();
    EXPECT_EQ(owner.lives.size(), 1u);
    clock.advance(1ms);
    watcher().pollNow();
    EXPECT_EQ(owner.lives.size(), 2u);
}

TEST_F(MeetingSpeakerWatcherTest, NothingReadNothingStored)
{
    watcher().start();
    watcher().stop();
    EXPECT_TRUE(owner.saves.empty());
    EXPECT_TRUE(owner.lives.empty());
}

TEST_F(MeetingSpeakerWatcherTest, NativeZoomWindowsCountOnlyByTheirMarkedIdentifier)
{
    tree.application(QStringLiteral("zoom"), 40,
        { tree.window(QStringLiteral("zmain"), {}, {}, QStringLiteral("zm.meeting.window.main")),
            tree.window(QStringLiteral("zhome"), {}, {}, QStringLiteral("zm.home")) });
    runs(40, "zoom");
    tree.application(QStringLiteral("zoomother"), 41,
        { tree.window(
            QStringLiteral("zother"), {}, {}, QStringLiteral("zm.meeting.window.main")) });
    runs(41, "ZoomWebinar");
    const auto targets = watcher().findTargets(CallMarkers::builtIn());
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].source, Source::zoomApp);
    EXPECT_EQ(targets[0].root.element(), FakeAccessibilityReader::element(QStringLiteral("zmain")));
}

TEST_F(MeetingSpeakerWatcherTest, TeamsIsExposedOnceAndAgainOnlyWhileItsTreeLooksBare)
{
    tree.application(QStringLiteral("teams"), 50,
        { tree.window(QStringLiteral("tw1"), {}), tree.window(QStringLiteral("tw2"), {}) });
    runs(50, "teams-for-linux");
    auto targets = watcher().findTargets(CallMarkers::builtIn());
    EXPECT_EQ(targets.size(), 2u) << "every window is a candidate";
    EXPECT_EQ(exposer->calls, QStringList { QStringLiteral("on 50") });

    clock.advance(30s);
    watcher().findTargets(CallMarkers::builtIn());
    EXPECT_EQ(exposer->calls.size(), 1);
    clock.advance(1ms);
    watcher().findTargets(CallMarkers::builtIn());
    EXPECT_EQ(exposer->calls,
        (QStringList {
            QStringLiteral("on 50"), QStringLiteral("off 50"), QStringLiteral("on 50") }));

    // Sixty nodes in one window: exposed, left alone.
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << tree.text(QStringLiteral("n%1").arg(i), QStringLiteral("x"));
    reader->update(QStringLiteral("tw1"), [&many](Node& node) { node.children = many; });
    clock.advance(31s);
    watcher().findTargets(CallMarkers::builtIn());
    EXPECT_EQ(exposer->calls.size(), 3);
    watcher().stop();
    EXPECT_EQ(exposer->calls.last(), QStringLiteral("off 50"));
}

TEST_F(MeetingSpeakerWatcherTest, BrowserTabsAreSortedByHost)
{
    struct Case
    {
        const char* address;
        std::optional<Source> source;
    };
    const std::vector<Case> cases { { "https://meet.google.com/", Source::meet },
        { "https://app.zoom.us/wc/123/join", Source::zoomWeb },
        { "https://zoom.us/j/123", Source::zoomWeb },
        { "https://us02web.zoom.us/j/123", Source::zoomWeb },
        { "https://notzoom.us/j/123", std::nullopt },
        { "https://teams.microsoft.com/v2/", Source::teamsWeb },
        { "https://teams.live.com/", Source::teamsWeb },
        { "https://teams.cloud.microsoft/", Source::teamsWeb },
        { "https://example.com/meet.google.com", std::nullopt }, { "not a url", std::nullopt } };
    QStringList areas;
    for (size_t i = 0; i < cases.size(); ++i)
        areas << tree.webArea(
            QStringLiteral("a%1").arg(i), QString::fromLatin1(cases[i].address), {});
    tree.application(QStringLiteral("chrome"), 60, { tree.window(QStringLiteral("cw"), areas) });
    runs(60, "google-chrome");
    const auto targets = watcher().findTargets(CallMarkers::builtIn());
    size_t next = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].address);
        if (!cases[i].source)
            continue;
        ASSERT_LT(next, targets.size());
        EXPECT_EQ(targets[next].source, *cases[i].source);
        EXPECT_EQ(targets[next].root.element(),
            FakeAccessibilityReader::element(QStringLiteral("a%1").arg(i)));
        ++next;
    }
    EXPECT_EQ(next, targets.size());
}

TEST_F(MeetingSpeakerWatcherTest, APictureWindowCountsOnlyForItsOwnBrowsersMeetTab)
{
    // Two browsers; each has a floating picture of meeting abc-defg-hij, only the first a tab.
    const auto browser = [this](const QString& name, qint32 pid, bool withTab, const char* id) {
        QStringList windows { tree.window(name + QStringLiteral("-pip"),
            { tree.webArea(name + QStringLiteral("-pipArea"), QStringLiteral("about:blank"), {}) },
            QStringLiteral("Meet - abc-defg-hij (Ann Lee)")) };
        if (withTab)
            windows << tree.window(name + QStringLiteral("-main"),
                { tree.webArea(name + QStringLiteral("-tab"),
                    QStringLiteral("https://meet.google.com/meet/abc-defg-hij"), {}) });
        tree.application(name, pid, windows);
        runs(pid, id);
    };
    browser(QStringLiteral("ff"), 30, true, "firefox");
    browser(QStringLiteral("cr"), 60, false, "google-chrome");
    const auto targets = watcher().findTargets(CallMarkers::builtIn());
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].source, Source::meetPicture);
    EXPECT_EQ(
        targets[0].root.element(), FakeAccessibilityReader::element(QStringLiteral("ff-pipArea")));
    EXPECT_EQ(targets[1].source, Source::meet);
}

TEST_F(MeetingSpeakerWatcherTest, APictureWindowIsKnownByItsTitleAndItsBareFrame)
{
    struct Case
    {
        const char* title;
        std::optional<Role> chrome;
        int webAreas;
        std::optional<QString> code;
    };
    for (const Case& c : { Case { "Meet - abc-defg-hij", {}, 1, QStringLiteral("abc-defg-hij") },
             Case { "Meet - abc-defg-hij (Ann Lee)", {}, 1, QStringLiteral("abc-defg-hij") },
             Case { "Meet - abc-defg-hij (a(b))", {}, 1, std::nullopt },
             Case { "Meet - abc-defg-hij ", {}, 1, std::nullopt },
             Case { "Meet - abc-defg-hij", Role::tabGroup, 1, std::nullopt },
             Case { "Meet - abc-defg-hij", Role::textField, 1, std::nullopt },
             Case { "Meet - abc-defg-hij", {}, 2, std::nullopt } }) {
        SCOPED_TRACE(c.title);
        FakeAccessibilityReader own;
        Tree build(own);
        QStringList children;
        for (int i = 0; i < c.webAreas; ++i)
            children << build.webArea(
                QStringLiteral("w%1").arg(i), QStringLiteral("about:blank"), {});
        if (c.chrome) {
            Node node;
            node.role = *c.chrome;
            children << build.add(QStringLiteral("chrome"), node);
        }
        build.window(QStringLiteral("win"), children, QString::fromLatin1(c.title));
        const auto shared = std::shared_ptr<FakeAccessibilityReader>(&own, [](auto*) {});
        EXPECT_EQ(MeetingSpeakerWatcher::meetPictureCode(LiveCallNode(
                      shared, FakeAccessibilityReader::element(QStringLiteral("win")))),
            c.code);
    }
}

} // namespace

namespace {

// Called on the watcher's queue; read by the test once the answer is in.
class Pauses final : public MeetingSpeakerWatcher::Pauser
{
public:
    void pause(std::chrono::milliseconds duration) override
    {
        std::lock_guard lock(m_mutex);
        m_waits.push_back(duration);
    }
    std::vector<std::chrono::milliseconds> waits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::chrono::milliseconds> m_waits;
};

// The call's buttons, readable through the reader and pressable through the actions seam.
class CaptionsTest : public MeetingSpeakerWatcherTest
{
protected:
    QString button(const QString& key, const std::optional<QString>& description,
        const std::optional<QString>& id = {}, Role role = Role::button, bool pressable = true)
    {
        Node node;
        node.role = role;
        node.description = description;
        node.accessibleId = id;
        tree.add(key, node);
        FakeAccessibility::Node action;
        if (pressable)
            action.actions = { QStringLiteral("click") };
        actions->add(QStringLiteral("/") + key, action);
        return key;
    }

    MeetingSpeakerWatcher& captionsWatcher()
    {
        if (!m_watcher)
            m_watcher = std::make_unique<MeetingSpeakerWatcher>(
                MeetingSpeakerWatcher::Services {
                    reader, actions, pauses, workspace, nullptr, exposer, &clock },
                owner, userName);
        return *m_watcher;
    }

    // A native window of the app, adopted as the target by one poll: it shows one participant
    // the way that app's reader finds one.
    void adopt(const char* app, qint32 pid, const QStringList& children)
    {
        Node participant;
        const bool teams = QByteArray(app).contains("teams");
        participant.role = teams ? Role::menuItem : Role::tabGroup;
        participant.description
            = teams ? QStringLiteral("Ann Lee, Context menu") : QStringLiteral("Ann Lee, video on");
        tree.add(QStringLiteral("participant"), participant);
        tree.application(QStringLiteral("app"), pid,
            { tree.window(QStringLiteral("win"),
                children + QStringList { QStringLiteral("participant") }, {},
                QStringLiteral("zm.meeting.window.main")) });
        runs(pid, app);
        captionsWatcher().pollNow();
        ASSERT_FALSE(owner.lives.empty()) << "a call window was adopted";
    }

    // Zoom's web client with its captions button shown, or only inside its "More" menu.
    void zoomWeb(bool visible)
    {
        QStringList inside { tree.withClass(QStringLiteral("tile"),
            QStringLiteral("speaker-bar-container__video-frame"),
            { tree.text(QStringLiteral("tileName"), QStringLiteral("Ann Lee")) }) };
        if (visible)
            inside << button(QStringLiteral("direct"), QStringLiteral("Show captions"));
        inside << button(QStringLiteral("more"), QStringLiteral("More meeting control"))
               << button(
                      QStringLiteral("item"), QStringLiteral("Show Captions"), {}, Role::menuItem);
        tree.application(QStringLiteral("ff"), 30,
            { tree.window(QStringLiteral("ffw"),
                { tree.webArea(QStringLiteral("zoompage"),
                    QStringLiteral("https://app.zoom.us/wc/1/start"), inside) }) });
        runs(30, "firefox");
        captionsWatcher().pollNow();
        ASSERT_FALSE(owner.lives.empty());
        ASSERT_EQ(owner.lives.back().app, QStringLiteral("Zoom"));
    }

    static Node notice()
    {
        Node node;
        node.role = Role::staticText;
        node.text = QStringLiteral("Captions are temporarily unavailable");
        return node;
    }

    // A Meet tab with its captions button, and the unavailable notice when wanted.
    void meetWithCaptionsButton(bool withNotice)
    {
        Node icon;
        icon.role = Role::staticText;
        icon.text = QStringLiteral("closed_caption_off");
        tree.add(QStringLiteral("ccicon"), icon);
        QStringList inside { tree.tile(QStringLiteral("t1"), QStringLiteral("Ann Lee"), true),
            button(QStringLiteral("ccbutton"), {}) };
        reader->update(QStringLiteral("ccbutton"),
            [](Node& node) { node.children = QStringList { QStringLiteral("ccicon") }; });
        if (withNotice)
            inside << tree.add(QStringLiteral("notice"), notice());
        meetTab(inside);
        captionsWatcher().pollNow();
        ASSERT_FALSE(owner.lives.empty());
    }

    MeetingSpeakerWatcher::CaptionsResult turnOn()
    {
        QSignalSpy done(&captionsWatcher(), &MeetingSpeakerWatcher::captionsTurnedOn);
        captionsWatcher().turnOnCaptions();
        EXPECT_TRUE(done.wait(5000));
        return done.value(0).value(0).value<MeetingSpeakerWatcher::CaptionsResult>();
    }

    QStringList pressed() const
    {
        QStringList keys;
        for (const auto& element : actions->presses())
            keys << element.path.mid(1);
        return keys;
    }

    std::shared_ptr<FakeAccessibility> actions
        = std::make_shared<FakeAccessibility>(QStringLiteral(":fake.reader"));
    std::shared_ptr<Pauses> pauses = std::make_shared<Pauses>();

private:
    std::unique_ptr<MeetingSpeakerWatcher> m_watcher;
};

using Result = MeetingSpeakerWatcher::CaptionsResult;

TEST_F(CaptionsTest, TeamsNeedsAllThreeButtonsInTurn)
{
    adopt("teams-for-linux", 50,
        { button(QStringLiteral("more"), {}, QStringLiteral("callingButtons-showMoreBtn")),
            button(QStringLiteral("language"), {}, QStringLiteral("LanguageSpeechMenuControl-id")),
            button(QStringLiteral("cc"), {}, QStringLiteral("closed-captions-button")) });
    EXPECT_EQ(turnOn(), Result::on);
    EXPECT_EQ(pressed(),
        (QStringList { QStringLiteral("more"), QStringLiteral("language"), QStringLiteral("cc") }));
    // Two waits between the presses, one after the whole sequence.
    EXPECT_EQ(pauses->waits(),
        (std::vector { MeetingSpeakerWatcher::betweenPresses, MeetingSpeakerWatcher::betweenPresses,
            MeetingSpeakerWatcher::afterPresses }));
}

TEST_F(CaptionsTest, TeamsWithoutItsMiddleButtonStopsThere)
{
    adopt("teams-for-linux", 50,
        { button(QStringLiteral("more"), {}, QStringLiteral("callingButtons-showMoreBtn")),
            button(QStringLiteral("cc"), {}, QStringLiteral("closed-captions-button")) });
    EXPECT_EQ(turnOn(), Result::failed);
    EXPECT_EQ(pressed(), QStringList { QStringLiteral("more") });
}

TEST_F(CaptionsTest, NativeZoomPressesItsShowCaptionsButton)
{
    adopt("zoom", 40,
        { button(QStringLiteral("other"), QStringLiteral("show captions"), {}),
            button(QStringLiteral("cc"), QStringLiteral("Show captions (Alt+C)"), {}) });
    EXPECT_EQ(turnOn(), Result::on);
    EXPECT_EQ(pressed(), QStringList { QStringLiteral("cc") }) << "exact case for the app";
    EXPECT_EQ(pauses->waits(), std::vector { MeetingSpeakerWatcher::afterPresses });
}

TEST_F(CaptionsTest, NoTargetOrAButtonThatRefusesFails)
{
    EXPECT_EQ(turnOn(), Result::failed);
    adopt("zoom", 40,
        { button(QStringLiteral("cc"), QStringLiteral("Show captions"), {}, Role::button, false) });
    EXPECT_EQ(turnOn(), Result::failed);
}

TEST_F(CaptionsTest, ZoomInABrowserPressesAShownButtonAtOnce)
{
    zoomWeb(true);
    EXPECT_EQ(turnOn(), Result::on);
    EXPECT_EQ(pressed(), QStringList { QStringLiteral("direct") });
    EXPECT_EQ(pauses->waits(), std::vector { MeetingSpeakerWatcher::afterPresses });
}

TEST_F(CaptionsTest, ZoomInABrowserOpensItsMenuFirstWhenTheButtonIsHidden)
{
    zoomWeb(false);
    EXPECT_EQ(turnOn(), Result::on);
    EXPECT_EQ(pressed(), (QStringList { QStringLiteral("more"), QStringLiteral("item") }));
    EXPECT_EQ(pauses->waits(),
        (std::vector {
            MeetingSpeakerWatcher::betweenPresses, MeetingSpeakerWatcher::afterPresses }));
}

TEST_F(CaptionsTest, AMeetNoticeBeforePressingMeansUnavailableWithoutAPress)
{
    meetWithCaptionsButton(true);
    EXPECT_EQ(turnOn(), Result::unavailable);
    EXPECT_TRUE(actions->presses().empty());
    QSignalSpy checked(&captionsWatcher(), &MeetingSpeakerWatcher::captionsUnavailableChecked);
    captionsWatcher().checkCaptionsUnavailable();
    ASSERT_TRUE(checked.wait(5000));
    EXPECT_TRUE(checked.value(0).value(0).toBool());
}

TEST_F(CaptionsTest, AMeetNoticeAfterPressingMeansUnavailable)
{
    meetWithCaptionsButton(false);
    actions->onPress = [this](const Accessibility::Element&) {
        tree.add(QStringLiteral("notice"), notice());
        reader->update(QStringLiteral("meet"),
            [](Node& node) { node.children->append(QStringLiteral("notice")); });
    };
    EXPECT_EQ(turnOn(), Result::unavailable);
    EXPECT_EQ(pressed(), QStringList { QStringLiteral("ccbutton") });
}

TEST_F(CaptionsTest, AMeetCallWithoutANoticeIsOn)
{
    meetWithCaptionsButton(false);
    EXPECT_EQ(turnOn(), Result::on);
    EXPECT_EQ(pressed(), QStringList { QStringLiteral("ccbutton") });
}

} // namespace
