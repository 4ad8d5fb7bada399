#pragma once

#include "app/ask/AskPanelController.h"

#include <functional>
#include <vector>

namespace lumavert::test {

// The panel's window as the controller moves it: what it was told, and the screen it is on.
class FakeSurface final : public AskPanelSurface
{
public:
    bool visible = false;
    QRectF current;
    std::vector<QRectF> frames;
    int fronts = 0;
    int outs = 0;
    int releases = 0;
    int keys = 0;
    double shadow = 44;
    QRectF area { 0, 0, 1440, 900 };
    bool typing = false;
    QStringList typed;
    // Called inside setFrame, as a view that lays out at once and reports a new height.
    std::function<void()> onFrame;

    bool isVisible() const override { return visible; }
    QRectF frame() const override { return current; }
    void setFrame(const QRectF& frame) override
    {
        current = frame;
        frames.push_back(frame);
        if (onFrame)
            onFrame();
    }
    void orderFront() override
    {
        ++fronts;
        visible = true;
    }
    void orderOut() override
    {
        ++outs;
        visible = false;
    }
    void release() override { ++releases; }
    void makeKey() override { ++keys; }
    double margin() const override { return shadow; }
    QRectF screenArea() const override { return area; }
    bool fieldTakesTyping() const override { return typing; }
    void typeIntoField(const QString& text) override { typed << text; }
};

// Makes one fake surface and keeps it reachable for the test.
class FakeSurfaceMaker final : public AskPanelSurfaceMaker
{
public:
    FakeSurface* made = nullptr;
    int dims = 0;

    std::unique_ptr<AskPanelSurface> make() override
    {
        auto surface = std::make_unique<FakeSurface>();
        made = surface.get();
        return surface;
    }
    QWindow* appWindow() const override { return nullptr; }
    void dim(QWindow*, bool) override { ++dims; }
};

} // namespace lumavert::test
