#pragma once

#include "app/pill/StatusItemIcon.h"
#include "platform/Clock.h"
#include "platform/DesktopAppearance.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>

class QAction;
class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;
class QWindow;

namespace lumavert {

// What the status item asks of its neighbours when its menu opens: answers that change with
// time or have no signal of their own.
class StatusItemNeighbours
{
public:
    enum class Update { none, available, ready };

    virtual ~StatusItemNeighbours() = default;

    virtual std::optional<QString> lastTranscript() const = 0;
    virtual bool isPaused() const = 0;
    virtual std::optional<QString> pauseLabel() const = 0;
    // When the meeting being recorded started; nothing while none is.
    virtual std::optional<QDateTime> meetingSince() const = 0;
    // Whether a weekly report can be opened.
    virtual bool hasWeeklyReport() const = 0;
    // Nothing when the application has no updater.
    virtual std::optional<Update> update() const = 0;
};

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

    // The menu's commands. The owner connects an action's triggered signal to what it does;
    // an action of a feature stays out of the menu until the owner makes it visible, the
    // others (pausing and resuming, microphone settings, updates and quitting) are visible
    // from the start. Quit quits the application by itself.
    // Read screen text, quick draft and transcribe file open a window: connect them queued,
    // so that it opens once the menu has closed.
    enum class Command {
        openHome,
        openHistory,
        openSettings,
        openMicrophoneSettings,
        openAbout,
        pasteLast,
        startHandsFree,
        openWritingTools,
        readScreenText,
        newDraft,
        quickDraft,
        openMeetingNotes,
        openAskAI,
        // The menu shows one item for the two, while both are visible; either is followed by
        // openMeetings.
        startMeeting,
        stopMeeting,
        openMeetings,
        transcribeFile,
        // Shown while the neighbours say a weekly report can be opened.
        openWeeklyReport,
        pauseForAnHour,
        pauseUntilTomorrow,
        pauseUntilResumed,
        resume,
        // One of the three is shown as the neighbours' update answers.
        checkForUpdates,
        showAvailableUpdate,
        installUpdate,
        quit,
    };
    Q_ENUM(Command)

    static inline const QString defaultStatusLine = QStringLiteral("Starting up…");
    // The still mark as a symbolic theme icon, which a panel recolours to its own text colour.
    static inline const QString symbolicIconName = QStringLiteral("ai.lumavert.mac-symbolic");

    // Without neighbours the menu shows no last dictation, meeting, weekly report or update,
    // and the pause that setPaused gave.
    explicit StatusItemController(std::unique_ptr<StatusItemNeighbours> neighbours = nullptr,
        Clock& clock = Clock::system(), QObject* parent = nullptr);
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
    QAction* action(Command command) const;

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
    std::optional<QString> lastTranscript() const;
    std::optional<StatusItemNeighbours::Update> update() const;
    void toggleMeeting();
    // Each theme icon looked up once: a lookup searches every icon folder, resources included.
    QIcon themeIcon(const QString& name);

    std::unique_ptr<StatusItemNeighbours> m_neighbours;
    Clock& m_clock;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QDBusServiceWatcher> m_hostWatcher;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QMenu> m_microphoneMenu;
    std::unique_ptr<QMenu> m_pauseMenu;
    std::map<Command, QAction*> m_commands;
    // A command's icon is looked up when the command first goes into the menu.
    std::map<Command, QString> m_commandIcons;
    QHash<QString, QIcon> m_themeIcons;
    // The menu's own items, whose text and icon follow the state shown.
    QAction* m_statusLine;
    QAction* m_copyLast;
    QAction* m_meetingToggle;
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
