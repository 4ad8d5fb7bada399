#pragma once

#include <QQuickWindow>
#include <QRectF>

namespace lumavert {

// The pill's floating window: frameless, above other windows and on every workspace, out of
// the taskbar and pager, and never given the keyboard focus, so a dictation keeps landing in
// the window the user was typing in. Clicks reach it only inside its input region (what the
// pill draws); everywhere else they fall through to the windows below.
class PillWindow : public QQuickWindow
{
    Q_OBJECT
    // In window coordinates; empty means the window takes no input at all.
    Q_PROPERTY(QRectF inputRect READ inputRect WRITE setInputRect NOTIFY inputRectChanged)

public:
    // Overlay windows are told apart by this role.
    static inline const char* overlayRole = "ai.lumavert.overlay";

    explicit PillWindow(QWindow* parent = nullptr);

    QRectF inputRect() const { return m_inputRect; }
    void setInputRect(const QRectF& rect);

    // Shows the window above the others without activating it.
    void showWithoutActivating();

signals:
    void inputRectChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyWindowHints();
    void applyInputRegion();

    QRectF m_inputRect;
};

} // namespace lumavert
