#pragma once

#include "app/shell/ShellWiring.h"
#include "core/foundation/UpdatePrompt.h"

#include <functional>
#include <memory>

namespace lumavert {

class Clock;
class UpdateCardController;
class WeeklyReportWindowController;
class WhatsNewWindowController;
class WindowHost;

// The updater's cards and windows: the update card, What's New, and the weekly report's window
// beside them. Made once, when the updater starts.
class UpdatesWiring final : public ShellWiring
{
    Q_OBJECT

public:
    // `activity` tells the updater and the card what the user is doing, asked whenever they
    // decide whether to interrupt.
    UpdatesWiring(
        Clock& clock, std::function<UpdatePrompt::Activity()> activity, QObject* parent = nullptr);
    ~UpdatesWiring() override;

    UpdateCardController* updateCard() const { return m_updateCard.get(); }

private:
    std::unique_ptr<WindowHost> m_windows;
    std::unique_ptr<WhatsNewWindowController> m_whatsNew;
    std::unique_ptr<WeeklyReportWindowController> m_weeklyReport;
    std::unique_ptr<UpdateCardController> m_updateCard;
};

} // namespace lumavert
