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
        // The real controller, when there is one: the item follows its state.
        DictationController* dictation = nullptr;
        QPointer<MeetingController> meetings;
        bool updates = false;
    };

    explicit TrayWiring(Parts parts, QObject* parent = nullptr);
    ~TrayWiring() override;

    StatusItemController& statusItem() { return *m_statusItem; }
    // Shown in the menu from now on.
    QAction* offer(StatusItemController::Command command);

private:
    void wireDictation(DictationController& dictation);
    void wirePause();
    void wireUpdates();

    Parts m_parts;
    std::unique_ptr<StatusItemController> m_statusItem;
};

} // namespace lumavert
