#pragma once

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

class QQmlComponent;
class QQmlEngine;

namespace lumavert {

class DraftEditorRegistry;
class DraftsModel;
class PanelEngine;
class PreviousApp;

// The quick-draft panel's window: a tool window without a frame, above the others and on every
// workspace. It takes the keyboard like any window (X11 has no non-activating panel), and is
// moved and resized through the window manager. Where a compositor runs the panel sits inside a
// clear margin for the shadow it draws, and only the panel takes clicks; without one every clear
// pixel would show black, so the window is the panel's size.
class QuickDraftWindow final : public QQuickWindow
{
    Q_OBJECT
    Q_PROPERTY(int margin READ margin CONSTANT)

public:
    static constexpr int shadowMargin = 24;

    explicit QuickDraftWindow(bool composited = false, QWindow* parent = nullptr);

    int margin() const { return m_composited ? shadowMargin : 0; }
    // The panel's frame for a window's and back.
    QRect windowFrame(const QRect& panel) const;
    QRect panelFrame(const QRect& window) const;

    Q_INVOKABLE bool beginMove() { return startSystemMove(); }
    // `edges`: Qt::Edges as an integer.
    Q_INVOKABLE bool beginResize(int edges) { return startSystemResize(Qt::Edges(edges)); }

protected:
    void showEvent(QShowEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyInputShape();

    const bool m_composited;
    bool m_shadowRestated = false;
};

// Where the panel goes when it is shown hidden: in the bottom-right corner of the window it is
// shown over, else where the user left it, else centred on the screen under the pointer with
// its top 12 % of the screen's height below the top of the free area.
namespace QuickDraftPlacement {
inline constexpr QSize normalSize { 480, 360 };
inline constexpr QSize minimumSize { 380, 240 };
QRect frame(const std::optional<QRect>& parent, const std::optional<QRect>& kept,
    const std::optional<QRect>& screenUnderPointer);
// The expanded frame: the parent less 40 on each side, else the screen less 15 % left and right
// and 12 % top and bottom.
QRect expanded(const std::optional<QRect>& parent, const QRect& screen);
} // namespace QuickDraftPlacement

// The quick draft: a small floating panel over any application, on a draft of the drafts
// model. Shown on the shortcut, the tray's item and the drafts page; put away, it hands the
// focus back to where the user came from. Made once at the composition root. Main thread.
class QuickDraftController final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(QString pasteTitle READ pasteTitle NOTIFY previousAppChanged)
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY previousAppChanged)
    Q_PROPERTY(QString pasteHelp READ pasteHelp NOTIFY previousAppChanged)
    Q_PROPERTY(QString talkKeyName READ talkKeyName CONSTANT)
    // "Hold" or "Press" before the key's cap, or the whole lead where no key is pressed.
    Q_PROPERTY(QString talkKeyLead READ talkKeyLead NOTIFY talkKeyChanged)
    Q_PROPERTY(bool showsTalkKey READ showsTalkKey NOTIFY talkKeyChanged)
    Q_PROPERTY(QStringList shortcutKeys READ shortcutKeys NOTIFY shortcutChanged)
    Q_PROPERTY(QString shortcutText READ shortcutText NOTIFY shortcutChanged)

public:
    struct Services
    {
        DraftsModel* model = nullptr;
        DraftEditorRegistry* editors = nullptr;
        PreviousApp* previousApp = nullptr;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<UserDefaults> defaults;
        Clock* clock = nullptr;
        // The name of the talk key, and the shortcut's text ("Ctrl+Alt+N"), empty when none.
        QString talkKeyName;
        QString shortcutText;
        // Where the panel's view loads; it must outlive the controller. None: an engine of the
        // panel's own.
        PanelEngine* engine = nullptr;
        // None: whether a compositing manager runs when the panel is made.
        std::optional<bool> composited;
    };

    // Posted in this process only, with no object, when the writing-tools shortcut is pressed
    // while a draft editor takes typing: the panel shows its polish bar instead.
    static inline const QString focusPolish = QStringLiteral("ai.lumavert.focusPolish");
    static inline const QString frameKey = QStringLiteral("NSWindow Frame LumavertQuickDraft");
    static constexpr std::chrono::seconds sameDraftWindow { 120 };
    static inline const QString viewUrl
        = QStringLiteral("qrc:/qt/qml/Lumavert/Library/QuickDraftView.qml");

    explicit QuickDraftController(Services services, QObject* parent = nullptr);
    ~QuickDraftController() override;

    // Makes the panel, hidden, when it is not made yet, and draws it once off screen: at a quiet
    // moment, so that its first show costs what later ones do.
    void prepare();
    // Compiles the panel's view and keeps it, so that the first show only makes it: at a quiet
    // moment, for less than a made panel keeps.
    void compileView();
    // Puts the panel away when it is shown and active; otherwise shows it.
    void toggle();
    // `draft`: opens that draft; none and `fresh`: a new one; none otherwise: the draft shown
    // last when that was within two minutes. `parent`: the window the panel comes up over.
    void show(const std::optional<QUuid>& draft, bool fresh, QWindow* parent);
    Q_INVOKABLE void showDraft(const QString& id);
    // Shows the panel on the stored draft with this id (any form QUuid reads); false, and
    // nothing shown or changed, when no stored draft has it.
    bool showStored(const QString& id, QWindow* parent);
    Q_INVOKABLE void showNew();
    // Saves, hides the panel and gives the focus back.
    Q_INVOKABLE void putAway();
    Q_INVOKABLE void toggleExpanded();
    // Saves and sends the selection, or the whole draft, to the application the user came from.
    Q_INVOKABLE void paste();
    Q_INVOKABLE void openDrafts();
    void setShortcutText(const QString& text);

    QuickDraftWindow* window() const { return m_window; }
    bool isShown() const { return m_window && m_window->isVisible(); }
    bool expanded() const { return m_expanded; }
    QString pasteTitle() const;
    bool canPaste() const;
    QString pasteHelp() const;
    QString talkKeyName() const { return m_services.talkKeyName; }
    QString talkKeyLead() const;
    bool showsTalkKey() const;
    QString shortcutText() const { return m_services.shortcutText; }
    // The shortcut's keys for its keycaps; one that asks for a shortcut while there is none.
    QStringList shortcutKeys() const;
    static constexpr const char* noShortcutKey = "Set a shortcut";
    // The settings window at its shortcuts, where the quick draft's is changed.
    Q_INVOKABLE void openShortcutSettings();

signals:
    void expandedChanged();
    void previousAppChanged();
    void shortcutChanged();
    void talkKeyChanged();
    // The panel has gone; the text goes into the application the user came from.
    void pasteRequested(const QString& text);
    // The panel has gone; the main window should open at the drafts page.
    void openDraftsRequested();
    // The polish bar shows, its instruction field focused.
    void polishRequested();
    void shortcutSettingsRequested();

private:
    bool makePanel();
    QQmlEngine& viewEngine();
    void place(QWindow* parent);
    void keepFrame();
    void noteShown();

    Services m_services;
    QPointer<QuickDraftWindow> m_window;
    std::unique_ptr<PanelEngine> m_ownEngine;
    std::unique_ptr<QQmlComponent> m_component;
    QPointer<QWindow> m_parent;
    bool m_openedInside = false;
    bool m_expanded = false;
    std::optional<QRect> m_normalFrame;
    std::optional<QUuid> m_lastShownId;
    qint64 m_lastShownAt = 0;
};

} // namespace lumavert
