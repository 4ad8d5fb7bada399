#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QQmlApplicationEngine;

namespace lumavert {

class AdvancedOverrides;
class GeminiKeySection;
class MicSettingsModel;
class SettingsPane;

// The one settings window of the process. The pane's state (tab, key draft, card open) lives
// as long as the process; the window itself is built when shown and let go when closed.
class SettingsWindowController : public QObject
{
    Q_OBJECT

public:
    static SettingsWindowController& shared();
    // Opens the window, raises it and lands on the anchor word ("general" when none).
    static void show(const std::optional<QString>& anchor);
    ~SettingsWindowController() override;

    // Where a new window of `preferred` size opens on a screen's free `area`: centred, made
    // shorter (down to `minimum`) where the area is, its frame (`frame` high above it) inside.
    static QRect placement(const QRect& area, QSize preferred, int minimum, int frame);

    SettingsPane& pane() { return *m_pane; }
    QQuickWindow* window() const { return m_window; }
    void showAt(const std::optional<QString>& anchor);

signals:
    // The Privacy group's delete-all-history action.
    void deleteAllHistoryRequested();

private:
    SettingsWindowController();
    void build();
    void release();

    std::unique_ptr<SettingsPane> m_pane;
    std::unique_ptr<GeminiKeySection> m_keySection;
    std::unique_ptr<AdvancedOverrides> m_overrides;
    std::unique_ptr<MicSettingsModel> m_microphones;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};

} // namespace lumavert
