#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/WholeApp.h"
#include "tests/support/DesktopField.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XTestKey.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lumavert::test {

class AppAccessibleTree;
class StatusWatcherService;

// A launch in the desktop session: its own home with onboarding done, the canary key in the
// keyring, the fake Gemini server behind a link that can be cut, a GTK entry focused, speech
// ready to play into the virtual microphone and the right Control key as the talk key.
class WholeAppTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The window manager, the focused GTK entry and the talk key through XTest; a session of
    // another desktop brings its own.
    virtual void startDesktop();
    virtual void setTalkKey(bool down);

    std::unique_ptr<LumavertProcess> launch(const QStringList& arguments = {});
    // Hands a lumavertmac link to the running application as a second launch does; true once
    // that launch has ended.
    bool openLink(const QString& url);
    // Holds the talk key until a recording grows, plays the speech into the microphone and
    // lets go. `released` false keeps the key down (the caller lets go or kills).
    ::testing::AssertionResult speak(LumavertProcess& app, bool release = true);
    void releaseTalkKey();
    // The talk key held, Shift pressed and let go at once, the speech played, the keys let go:
    // the session is the voice agent's.
    ::testing::AssertionResult speakToTheAgent(LumavertProcess& app);
    // A spoken question: the Ask shortcut pressed, the speech played once it records, the
    // shortcut pressed again to send it.
    ::testing::AssertionResult askAloud(LumavertProcess& app);
    void pressTalkKey();
    // Waits for the dictation started after `from` to end in a terminal state; its line.
    std::optional<QString> waitForEnd(LumavertProcess& app, qsizetype from, int timeoutMs = 40000);
    // An interactions answer carrying `text`, queued `count` times.
    void answerWith(const QString& text, int count = 1);
    void answerWith(const FakeGeminiServer::Answer& answer, int count = 1);
    // Makes the field's window the active one, through the window manager as a click would.
    static bool activate(const DesktopField& field);
    QString fieldText() { return m_field ? m_field->ask(QStringLiteral("text")) : QString(); }
    // Every file under the home, and every log, checked for the canary key and tokens.
    void expectNoKeyWritten();
    // Each secret as it would show when written whole, encoded for a header or a URL, or cut
    // short the way a careless mask keeps most of it.
    static QList<QByteArray> secretForms();
    // The whole screen, as `name`.png in LUMAVERT_SCREENSHOT_DIR when that is set.
    static void screenshot(const QString& name);
    // Keys through XTest, as the keyboard sends them ("ctrl+alt+n").
    static bool pressKeys(const QString& keys);
    // The home's meeting store, and its only meeting (none when there are none or several).
    MeetingStore meetingStore() const
    {
        return MeetingStore(m_home->dataRoot() + QStringLiteral("/meetings"));
    }
    std::optional<Meeting> onlyMeeting() const;
    // The only meeting once it records; none when it does not within the time.
    std::optional<Meeting> waitForRecordingMeeting(int timeoutMs = 20000) const;
    // Once the application's status item registers, "Take meeting notes" from its menu; the
    // item's service, empty when it never registered or the click failed.
    static QString takeMeetingNotes(StatusWatcherService& watcher);
    // The X window of the application's dialog titled `title`; empty when none shows.
    static QString dialogWindow(const QString& title, int timeoutMs = 20000);
    // Answers the file dialog titled `title` as a user types a path into it: the whole path in
    // place of the proposed name, then Return. False when no such dialog showed.
    static bool saveAs(const QString& title, const QString& path, const QString& screenshotName);

    static inline const QByteArray kInteractions = QByteArrayLiteral("/v1beta/interactions");
    static inline const QString kSpoken
        = QStringLiteral("Every word of this sentence arrives in the right place.");

    std::unique_ptr<WindowManager> m_windowManager;
    std::unique_ptr<AppHome> m_home;
    std::unique_ptr<FakeGeminiServer> m_server;
    std::unique_ptr<CuttableLink> m_link;
    std::unique_ptr<DesktopField> m_field;
    QString m_speech;
    bool m_keySaved = false;
    bool m_tokensSaved = false;

private:
    QProcess m_keepAlive;
    std::unique_ptr<XTestKey> m_talkKey;
};

// A launch whose windows are on the accessibility bus from the start, as with a screen reader
// running: the tests read and press them there.
class AccessibleWholeAppTest : public WholeAppTest
{
protected:
    void SetUp() override
    {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        WholeAppTest::SetUp();
    }
    void TearDown() override
    {
        WholeAppTest::TearDown();
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    }

    // What a screen reader finds on screen, a line a named node, for a failure message.
    static std::string shown(AppAccessibleTree& tree);
    // The notepad opened from the status item's "Meeting notes…", its Transcript tab, and the
    // first language of its "Translate live" menu picked from the keyboard, as a user does.
    ::testing::AssertionResult pickFirstTranslationLanguage(AppAccessibleTree& tree,
        LumavertProcess& app, StatusWatcherService& watcher, const QString& item);
};

} // namespace lumavert::test
