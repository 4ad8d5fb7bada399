#pragma once

#include "app/pill/StatusItemController.h"
#include "app/shell/ShellWiring.h"

#include <QPointer>

#include <memory>

namespace lumavert {

class Clock;
class DictationControlling;
class DictationController;
class MeetingController;

// The status item and its menu's items of the shell's own: the main window, the settings,
// hands-free dictation, the last dictation, pause, the weekly report and updates. Each
// subsystem wires its own items beside these. The item shows the dictation's state.
class TrayWiring final : public ShellWiring
{
    Q_OBJECT

public:
    // Shown when the last window closes while no panel shows the status item.
    static constexpr const char* stillRunningNotice
        = "Lumavert is still running. Open it again from your applications to see its window.";

    struct Parts
    {
        Clock* clock = nullptr;
        // Made before the status item and outliving it; empty while launching.
        const std::unique_ptr<DictationControlling>* controller = nullptr;
        bool updates = false;
    };

    // The item shows as soon as a panel serves it, before the controllers it follows are made.
    explicit TrayWiring(Parts parts, QObject* parent = nullptr);
    ~TrayWiring() override;

    StatusItemController& statusItem() { return *m_statusItem; }
    // Shown in the menu from now on.
    QAction* offer(StatusItemController::Command command);
    // The item follows the real controller's state and the meeting's from now on.
    void wireDictation(DictationController& dictation, QPointer<MeetingController> meetings);

private:
    void wirePause();
    void wireUpdates();

    Parts m_parts;
    // Null until wireDictation; the item's menu reads it through its neighbours.
    QPointer<MeetingController> m_meetings;
    std::unique_ptr<StatusItemController> m_statusItem;
};

} // namespace lumavert
