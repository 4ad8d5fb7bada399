#pragma once

#include "app/pill/StatusItemIcon.h"
#include "platform/Clock.h"
#include "platform/DesktopAppearance.h"

#include <QDateTime>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;
class QWindow;

namespace lumavert {

// The application's status item: an icon that shows idle, listening, processing or attention,
// the meeting timer in its tooltip, and a menu of the ways into the application that need no
// talk key. The menu is built afresh whenever it opens and whenever a state it shows changes.
// The icon goes up when a panel can show it, also when the panel starts after the application.
class StatusItemController : public QObject
{
    Q_OBJECT

public:
    enum class VisualState { idle, listening, processing, attention };
    Q_ENUM(VisualState)

    // Callbacks into the rest of the application, filled by the shell.
    struct Actions
    {
        std::function<void()> openHome;
        std::function<void()> openHistory;
        std::function<void()> openSettings;
        std::function<void()> openMicrophoneSettings;
        std::function<void()> openAbout;
        std::function<void()> pasteLast;
        std::function<void()> startHandsFree;
        std::function<void()> openMeetings;
        std::function<void()> openWritingTools;
        std::function<void()> newDraft;
        std::function<std::optional<QString>()> lastTranscript;
    };

    // What the menu shows of its neighbours and asks of them: the pause, meetings, updates,
    // drafts, the screen-text reader and the weekly report. Missing callbacks read as "not
    // there", and so do the items of Actions.
    struct Neighbours
    {
        enum class PauseDuration { oneHour, untilTomorrow, indefinitely };
        enum class Update { none, available, ready };

        std::function<bool()> isPaused;
        std::function<std::optional<QString>()> pauseLabel;
        std::function<void(PauseDuration)> pause;
        std::function<void()> resume;
        // When the meeting being recorded started; nothing while none is.
        std::function<std::optional<QDateTime>()> meetingSince;
        std::function<void()> startMeeting;
        std::function<void()> stopMeeting;
        std::function<void()> openMeetingNotes;
        std::function<void()> openAskAI;
        std::function<void()> quickDraft;
        std::function<std::optional<QKeySequence>()> quickDraftShortcut;
        std::function<void()> transcribeFile;
        std::function<void()> readScreenText;
        // Whether a weekly report can be opened, and opening it.
        std::function<bool()> hasWeeklyReport;
        std::function<void()> openWeeklyReport;
        // Nothing when the application has no updater.
        std::function<std::optional<Update>()> update;
        std::function<void()> checkForUpdates;
        std::function<void()> installUpdate;
        std::function<void()> quit;
    };

    static inline const QString defaultStatusLine = QStringLiteral("Starting up…");
    // The still mark as a symbolic theme icon, which a panel recolours to its own text colour.
    static inline const QString symbolicIconName = QStringLiteral("ai.lumavert.mac-symbolic");

    StatusItemController(Actions actions, Neighbours neighbours, Clock& clock = Clock::system(),
        QObject* parent = nullptr);
    ~StatusItemController() override;

    VisualState state() const { return m_state; }
    // A new value restarts the icon's animation; the same value changes nothing.
    void setState(VisualState state);
    // Used by the next animation frame.
    void setLevel(float level) { m_level = level; }
    void setStatusLineText(const QString& text);
    void setPaused(bool paused);
    // The meeting recording started or stopped.
    void meetingPhaseChanged();

    qint64 frameIndex() const { return m_frameIndex; }
    StatusItemIcon::Look currentLook() const;
    QString toolTip() const;
    // Null while no panel shows status items.
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    bool hasHost() const { return m_tray != nullptr; }
    // The colour of the painted frames, for a panel of the desktop's colour scheme.
    static QColor inkFor(AppearanceFacts::ColorScheme scheme);
    QMenu* menu() const { return m_menu.get(); }

    // The menu's label of the last dictation: quoted, cut to 44 characters.
    static QString lastDictationTitle(const QString& text);
    // "m:ss", from an hour on "h:mm:ss"; negative counts as 0.
    static QString elapsedText(qint64 seconds);
    // Menus read "&" as a mnemonic, and menus served over D-Bus "_"; outside text must show
    // as it is.
    static QString escapedForMenu(const QString& text, bool overDBus);

    void animationTick();
    void buildMainMenu();
    void buildMicrophoneMenu();
    void copyLast();

signals:
    // The last ordinary window was closed while no panel shows the item: nothing on screen
    // leads back to the application.
    void leftWithoutWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // A watcher appeared, or a panel registered with it.
    void askWhetherHostIsReady();

private:
    void showWhenHostAppears();
    void createTray();
    void checkWindowsLeft(const QWindow* closing);
    void restartAnimation();
    void requestMenuRebuild();
    void drawIcon();
    void updateMeetingTitle();
    void refreshMeetingTitle();
    bool paused() const;
    std::optional<QDateTime> meetingSince() const;
    QAction* addItem(QMenu* menu, const QString& title, std::function<void()> action);

    Actions m_actions;
    Neighbours m_neighbours;
    Clock& m_clock;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QDBusServiceWatcher> m_hostWatcher;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QMenu> m_microphoneMenu;
    std::unique_ptr<QMenu> m_pauseMenu;
    QTimer m_animationTimer;
    QTimer m_meetingTimer;
    qint64 m_frameIndex = 0;
    VisualState m_state = VisualState::idle;
    bool m_paused = false;
    float m_level = 0;
    QString m_statusLineText = defaultStatusLine;
    QDateTime m_copiedFlashUntil = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    QString m_meetingElapsed;
    bool m_rebuildPending = false;
    bool m_menuOverDBus = false;
};

} // namespace lumavert
