#include "app/dictation/KeyboardShortcuts.h"
#include "app/library/HistoryPageModel.h"
#include "app/library/qml/LibraryModule.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/pill/RestingPill.h"
#include "app/settings/AdvancedOverrides.h"
#include "app/settings/GeminiKeySection.h"
#include "app/settings/SettingsModule.h"
#include "app/settings/SettingsPane.h"
#include "app/shell/ShellModule.h"
#include "app/shell/StatusCardModel.h"
#include "app/styles/FeatureIntroModel.h"
#include "app/styles/SidebarChecklist.h"
#include "app/ui/AppearanceMode.h"
#include "app/ui/TalkKeyState.h"
#include "app/writing/settings/WritingToolsPageModel.h"
#include "core/foundation/SettingsStore.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/library/HistoryFakes.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/FakePauseControl.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace lumavert {
namespace {

// The texts of the shown items under `item`, in the visual tree's order.
QStringList shownTexts(QQuickItem* item)
{
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
        texts << text.toString();
    for (QQuickItem* child : item->childItems())
        texts << shownTexts(child);
    return texts;
}

bool shown(QmlHarness& harness, const char* name)
{
    QQuickItem* item = harness.find(QString::fromLatin1(name));
    return item && item->isVisible();
}

// With LUMAVERT_SCREENSHOT_DIR set, the view is saved there for a person to look at.
void save(QmlHarness& harness, const QString& name)
{
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    harness.grab().save(QDir(shots).filePath(
        QStringLiteral("talk-key-%1-%2.png")
            .arg(name, AppearanceModes::rawValue(sharedStore().appearance()))));
}

const QRegularExpression holdOrTap(
    QStringLiteral("\\bhold|double[- ]tap|let go"), QRegularExpression::CaseInsensitiveOption);
const QString toggleCommand = QStringLiteral("lumavert --toggle-hands-free");

// How each desktop lets the talk key be heard, set where the app sets it at start.
struct Desktop
{
    const char* name;
    TalkKeySource source;
    bool needsShortcut;
    bool pressOnly;
    ShortcutDesktop desktop;
    // Said where the shortcut that stands in for the key is made; none where a key is pressed.
    const char* shortcutPlace;
};

const Desktop desktops[] {
    { "X11", TalkKeySource::keyboard, false, false, ShortcutDesktop::other, nullptr },
    { "KDE portal", TalkKeySource::desktopShortcuts, false, false, ShortcutDesktop::kde, nullptr },
    { "KDE portal, presses only", TalkKeySource::desktopShortcuts, false, true,
        ShortcutDesktop::kde, nullptr },
    { "GNOME", TalkKeySource::keyboard, true, false, ShortcutDesktop::gnome,
        "Settings › Keyboard › Keyboard Shortcuts › Custom Shortcuts" },
    { "sway", TalkKeySource::keyboard, true, false, ShortcutDesktop::sway,
        "“bindsym $mod+Shift+d exec lumavert --toggle-hands-free” to sway's config" },
};

// Each view that tells how to start a dictation, drawn with the talk key as each desktop has it:
// the first page, the footer, the pill's menu, the tray's line, the settings and the first-run
// window. Only a held key is told to be held or tapped; where none is heard, the picker goes and
// the words name the desktop's shortcut and where it is made.
class TalkKeyTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        SecretStore::install(std::make_shared<FakeSecretStore>());
        sharedStore().setAppearance(AppearanceMode::light);
    }
    void TearDown() override
    {
        TalkKeyState& key = TalkKeyState::shared();
        key.setNeedsShortcut(false);
        key.setPressOnly(false);
        key.setDesktop(ShortcutDesktop::other);
        setTalkKeySource(TalkKeySource::keyboard);
        sharedStore().setAppearance(AppearanceMode::system);
        SecretStore::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    static void arrange(const Desktop& desktop)
    {
        setTalkKeySource(desktop.source);
        TalkKeyState& key = TalkKeyState::shared();
        key.setUnavailable(false);
        key.setKeyboardHeard(true);
        key.setNeedsShortcut(desktop.needsShortcut);
        key.setPressOnly(desktop.pressOnly);
        key.setDesktop(desktop.desktop);
        SettingsStore().setHotkeyKey(HotkeyKey::rightControl);
    }

    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }

    // The empty first page's title line and prompt.
    QStringList firstPage(const QString& shot)
    {
        FakeClock clock { QDateTime::currentDateTime() };
        std::vector<std::function<void()>> jobs;
        auto source = std::make_shared<test::FakeHistorySource>();
        HistoryPageModel model(
            HistoryPageModel::Services { source, std::make_unique<test::ManualJobs>(&jobs), nullptr,
                std::make_shared<FakeAudioPlayer>(), &clock, nullptr });
        QmlHarness h([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(900, 700));
        h.engine().rootContext()->setContextProperty(QStringLiteral("historyModel"), &model);
        EXPECT_NE(h.load("import QtQuick\nimport Lumavert.Library\n"
                         "HistoryPage { width: 900; height: 700; model: historyModel }\n"),
            nullptr);
        for (auto& job : std::exchange(jobs, {}))
            job();
        QCoreApplication::sendPostedEvents();
        h.grab();
        EXPECT_TRUE(shown(h, "firstRunEmpty"));
        expectNoWarnings();
        save(h, QStringLiteral("first-page-") + shot);
        QStringList texts = shownTexts(h.find(QStringLiteral("subtitle")));
        texts << shownTexts(h.find(QStringLiteral("holdPrompt"))).join(u' ');
        texts << shownTexts(h.find(QStringLiteral("clickPrompt")));
        texts.removeAll(QString());
        return texts;
    }

    // The first page's intro (the story's line and its two practices, dictating and asking) and
    // the sidebar's checklist.
    static QStringList intro()
    {
        FeatureIntroModel intro;
        QStringList texts { intro.talkKicker() };
        const auto practice = [&intro] {
            const QVariantMap map = intro.practiceMap();
            return QStringList { map.value(QStringLiteral("lead")).toString(),
                map.value(QStringLiteral("keys")).toStringList().join(u' '),
                map.value(QStringLiteral("tail")).toString() }
                .join(u' ')
                .simplified();
        };
        intro.tryIt();
        texts << practice();
        intro.startTry(QStringLiteral("agent"));
        texts << practice();
        // And the sidebar's list of things to try.
        for (const QVariant& item : SidebarChecklist().items())
            texts << item.toMap().value(QStringLiteral("detail")).toString();
        return texts;
    }

    // The footer's talk-key line and its keycap, when one shows.
    QStringList footer(const QString& shot, bool& keycapShown)
    {
        FakePauseControl pause;
        StatusCardModel status(&pause);
        QmlHarness h([](QQmlEngine& engine) { ShellModule::prepare(engine); }, QSize(300, 80));
        h.engine().rootContext()->setContextProperty(QStringLiteral("statusModel"), &status);
        EXPECT_NE(h.load("import QtQuick\nimport Lumavert.Shell\n"
                         "SidebarStatusCard { width: 220; model: statusModel }\n"),
            nullptr);
        h.grab();
        expectNoWarnings();
        save(h, QStringLiteral("footer-") + shot);
        keycapShown = shown(h, "talkKey");
        QStringList texts = shownTexts(h.find(QStringLiteral("activeRow")));
        // Nothing of the line is cut short.
        QQuickItem* line = h.find(QStringLiteral("talkKeyLine"));
        EXPECT_FALSE(line && line->property("truncated").toBool());
        return texts;
    }

    // The pill's buttons' titles, with the inputs the app gives it.
    static QStringList pillMenu()
    {
        RestingPill pill(Clock::system(), [] { return RestingPill::current(false, false); });
        QStringList titles;
        for (RestingPill::ToolbarItem item : RestingPill::allItems)
            titles << pill.title(item);
        return titles;
    }

    // The settings' words: the dictation group as drawn, and the texts of the other tabs.
    static QStringList settings(const QString& shot, bool& pickerShown, bool& tapsShown)
    {
        SettingsPane::Options options;
        options.isPreview = true;
        options.readPlatform = [] { return SettingsValues::livePlatform(); };
        SettingsPane pane(std::nullopt, options);
        pane.appear();
        pane.selectTab(QStringLiteral("dictation"));
        GeminiKeySection key(true);
        AdvancedOverrides overrides(true);
        KeyboardShortcuts shortcuts;
        auto harness = makeHarness(QSize(760, 900));
        SettingsModule::prepare(harness.engine());
        auto* context = harness.engine().rootContext();
        context->setContextProperty(QStringLiteral("settingsPane"), &pane);
        context->setContextProperty(QStringLiteral("keyGroupSection"), &key);
        context->setContextProperty(QStringLiteral("advanced"), &overrides);
        context->setContextProperty(QStringLiteral("recorder"), &shortcuts);
        EXPECT_TRUE(harness.load("import QtQuick\nimport Lumavert.Settings\n"
                                 "SettingsView { width: 760; height: 900; pane: settingsPane;"
                                 " keySection: keyGroupSection; overrides: advanced;"
                                 " shortcuts: recorder }\n"));
        expectNoWarnings();
        save(harness, QStringLiteral("settings-") + shot);
        pickerShown = shown(harness, "talkKeyPicker");
        tapsShown = shown(harness, "tapToToggle") || shown(harness, "doubleTapLock");
        QStringList texts = shownTexts(harness.find(QStringLiteral("dictationGroup")));
        const QVariantMap words = pane.texts();
        texts << words.value(QStringLiteral("allSet")).toString()
              << words.value(QStringLiteral("askTitle")).toString()
              << words.value(QStringLiteral("askScreenSubtitle")).toString();
        for (const char* list : { "keyRows", "shortcuts" })
            for (const QVariant& row : words.value(QLatin1String(list)).toList())
                texts << row.toMap().value(QStringLiteral("detail")).toString();
        texts.removeAll(QString());
        return texts;
    }

    // The first-run window's words on each step that names how to dictate.
    static QStringList onboarding(const QString& shot, bool& keycapShown)
    {
        OnboardingWindowController controller(OnboardingModel::Services {
            {}, [] { return QStringList(); }, [] { return true; }, {}, {} });
        OnboardingModel& model = controller.model();
        auto harness = makeHarness(QSize(640, 640));
        OnboardingWindowController::prepare(harness.engine());
        harness.engine().rootContext()->setContextProperty(
            QStringLiteral("onboardingModel"), &model);
        EXPECT_TRUE(
            harness.load("import QtQuick\nimport Lumavert.Onboarding\n"
                         "OnboardingView { anchors.fill: parent; model: onboardingModel }\n"));
        QStringList texts;
        keycapShown = false;
        for (OnboardingStep step : { OnboardingStep::welcome, OnboardingStep::talkKey,
                 OnboardingStep::tryIt, OnboardingStep::done }) {
            model.setStep(step);
            harness.settle();
            texts << shownTexts(harness.find(QStringLiteral("headline")))
                  << shownTexts(harness.find(QStringLiteral("explanation")));
            if (step == OnboardingStep::talkKey) {
                keycapShown = shown(harness, "talkKeycap");
                save(harness, QStringLiteral("onboarding-") + shot);
            }
        }
        expectNoWarnings();
        return texts;
    }
};

TEST_F(TalkKeyTextsTest, EachDesktopIsToldTheTalkKeyItHas)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark })
        for (const Desktop& desktop : desktops) {
            SCOPED_TRACE(desktop.name);
            sharedStore().setAppearance(mode);
            arrange(desktop);
            const QString shot = QString::fromLatin1(desktop.name)
                                     .toLower()
                                     .replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")),
                                         QStringLiteral("-"));
            const bool held = !desktop.needsShortcut && !desktop.pressOnly;
            // Taps and chords come only from the keyboard itself.
            const bool taps = held && desktop.source == TalkKeySource::keyboard;
            const QString key = shortName(HotkeyKey::rightControl, desktop.source);

            bool footerKeycap = false;
            bool picker = false;
            bool tapRows = false;
            bool onboardingKeycap = false;
            const std::map<std::string, QStringList> views {
                { "first page", firstPage(shot) },
                { "footer", footer(shot, footerKeycap) },
                { "intro", intro() },
                { "pill menu", pillMenu() },
                // Styled text: the key's name is in bold.
                { "writing tools page",
                    { WritingToolsPageModel().spokenHint().remove(
                        QRegularExpression(QStringLiteral("<[^>]+>"))) } },
                { "tray", { TalkKeyState::shared().words(HotkeyKey::rightControl).readyLine() } },
                { "settings", settings(shot, picker, tapRows) },
                { "onboarding", onboarding(shot, onboardingKeycap) },
            };
            for (const auto& [view, texts] : views) {
                SCOPED_TRACE(view);
                ASSERT_FALSE(texts.isEmpty());
                const QString all = texts.join(u'\n');
                if (!held) {
                    for (const QString& text : texts)
                        EXPECT_FALSE(text.contains(holdOrTap)) << text.toStdString();
                } else if (view != "footer") {
                    EXPECT_TRUE(all.contains(QStringLiteral("hold ") + key, Qt::CaseInsensitive))
                        << all.toStdString();
                }
                if (!taps) {
                    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("double[- ]tap"),
                        QRegularExpression::CaseInsensitiveOption)))
                        << all.toStdString();
                }
                // The lines with room say where the shortcut is made and what it runs.
                const bool roomy = view != "footer" && view != "pill menu" && view != "tray"
                    && view != "intro" && view != "writing tools page";
                if (desktop.shortcutPlace && roomy) {
                    EXPECT_TRUE(all.contains(QString::fromUtf8(desktop.shortcutPlace))
                        && all.contains(toggleCommand))
                        << all.toStdString();
                }
                if (desktop.needsShortcut) {
                    EXPECT_FALSE(all.contains(key)) << all.toStdString();
                }
            }
            EXPECT_EQ(footerKeycap, !desktop.needsShortcut);
            EXPECT_EQ(onboardingKeycap, !desktop.needsShortcut);
            EXPECT_EQ(picker, !desktop.needsShortcut);
            EXPECT_EQ(tapRows, taps);
            if (desktop.pressOnly) {
                const QString page = views.at("first page").join(u' ');
                EXPECT_TRUE(page.contains(QStringLiteral("Press ") + key)) << page.toStdString();
            }
        }
}

} // namespace
} // namespace lumavert
