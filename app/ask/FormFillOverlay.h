#pragma once

#include "app/ask/FormFiller.h"
#include "base/CancelToken.h"
#include "platform/Workspace.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QWindow;

namespace lumavert {

class Clock;
class FormFillOverlayWindow;

// What the user sees while a form is filled: a see-through window over the other application's
// window that every click passes through and that shows no text, with a grey padlock in each
// field the filler will not touch and a softly tinted box, in the AI gradient from the first
// field to the last, over the field being typed. It is transient for the application's window
// when it is found on screen (so it stays just above it), else above every window. Without a
// compositor a see-through window would be black and hide the form, so nothing is shown then.
// Main thread only, except findWindow.
class FormFillOverlay final : public FormFiller::Overlay
{
public:
    static constexpr double lockPoints = 11;
    static constexpr double lockInset = 10;
    static constexpr double boxInset = 1;
    static constexpr double boxOpacity = 0.15;
    static constexpr int lockFadeInMs = 200;
    static constexpr int boxFadeInMs = 130;
    static constexpr int boxFadeOutMs = 900;
    static constexpr int boxRemoveMs = 950;
    static constexpr int hideDelayMs = 1000;
    static constexpr int hideFadeMs = 300;

    struct Options
    {
        // The client windows on screen; none: the installed workspace.
        std::shared_ptr<Workspace> workspace;
        // None: the system clock.
        Clock* clock = nullptr;
        // Off: shown even where no compositor runs (tests).
        bool requireCompositor = true;
    };

    FormFillOverlay();
    explicit FormFillOverlay(Options options);
    ~FormFillOverlay() override;

    std::optional<FormFiller::TargetWindow> findWindow(qint32 pid, QRectF frame) override;
    void show(std::optional<FormFiller::TargetWindow> target, QRectF frame) override;
    void lock(bool leftSide, QRectF field) override;
    std::optional<int> highlight(QRectF field, double position) override;
    void fade(std::optional<int> box) override;
    void hideSoon() override;

    // The first window of the process whose frame (with or without the window manager's
    // decoration) is within 2 pixels of `frame` on every side and size.
    static std::optional<FormFiller::TargetWindow> match(
        const std::vector<Workspace::ClientWindow>& windows, qint32 pid, const QRectF& frame);
    // In the panel's own coordinates.
    static QRectF lockRect(bool leftSide, const QRectF& field, const QRectF& panel);
    static QRectF boxRect(const QRectF& field, const QRectF& panel);
    static double boxRadius(double fieldHeight);
    static QColor boxColour(double position);

    // What is on screen now, for tests and the screenshots.
    QWindow* window() const;
    bool isShown() const;
    // The hide has begun (its fade, or the window is gone).
    bool isHiding() const;
    std::optional<FormFiller::TargetWindow> target() const { return m_target; }
    int lockCount() const;
    int boxCount() const;

private:
    QCoro::Task<> removeLater(int box, quint64 generation, CancelToken lifetime);
    QCoro::Task<> hideLater(quint64 generation, CancelToken hiding, CancelToken lifetime);

    Options m_options;
    std::unique_ptr<FormFillOverlayWindow> m_window;
    std::optional<FormFiller::TargetWindow> m_target;
    // Each show and hide starts a new one, so a pending hide knows it is stale.
    quint64 m_generation = 0;
    int m_nextBox = 0;
    CancelToken m_lifetime;
    CancelToken m_hiding;
};

} // namespace lumavert
