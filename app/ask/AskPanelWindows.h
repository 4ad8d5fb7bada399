#pragma once

#include "app/ask/AskPanelController.h"

#include <QPointer>

namespace lumavert {

class AskPanelModel;

// The real windows of the Ask panel: the card's window with its view over the panel's model,
// made on a show and let go after a hide, and the dimming laid over a host window.
class AskPanelWindows final : public AskPanelSurfaceMaker
{
public:
    AskPanelWindows() = default;

    // The model the view binds to; set before the first show.
    void setModel(AskPanelModel* model);
    // Where a click on the dimming goes.
    void setController(AskPanelController* controller) { m_controller = controller; }

    std::unique_ptr<AskPanelSurface> make() override;
    QWindow* appWindow() const override;
    void dim(QWindow* host, bool on) override;

private:
    QPointer<AskPanelModel> m_model;
    QPointer<AskPanelController> m_controller;
};

} // namespace lumavert
