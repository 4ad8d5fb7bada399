#pragma once

#include "app/ask/AskPanelController.h"

#include <QPointer>

#include <memory>

namespace lumavert {

class AskPanelModel;
class AskPanelViewLoader;
class PanelEngine;

// The real windows of the Ask panel: the card's window with its view over the panel's model,
// made on a show and let go after a hide, and the dimming laid over a host window. The view's
// engine and its loaded component outlive the windows, so that a show only makes the items.
class AskPanelWindows final : public AskPanelSurfaceMaker
{
public:
    // The view loads in `engine` when given (it must outlive every window), else in one of its
    // own.
    explicit AskPanelWindows(PanelEngine* engine = nullptr);
    ~AskPanelWindows() override;

    // The model the view binds to; set before the first show.
    void setModel(AskPanelModel* model);
    // Where a click on the dimming goes.
    void setController(AskPanelController* controller) { m_controller = controller; }

    std::unique_ptr<AskPanelSurface> make() override;
    QWindow* appWindow() const override;
    void dim(QWindow* host, bool on) override;
    // Loads the view ahead of the first show, at a quiet moment.
    void prepare();
    bool isPrepared() const;

private:
    std::shared_ptr<AskPanelViewLoader> m_loader;
    QPointer<AskPanelModel> m_model;
    QPointer<AskPanelController> m_controller;
};

} // namespace lumavert
