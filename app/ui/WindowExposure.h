#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// Whether a window is exposed: mapped and shown where it can be seen. A window on another
// workspace, unmapped by its window manager or minimized without telling Qt still says it is
// visible; pictures that step on a clock read this to draw nothing there.
class WindowExposure : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool exposed READ isExposed NOTIFY exposedChanged)

public:
    explicit WindowExposure(QObject* parent = nullptr);

    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);
    bool isExposed() const { return m_exposed; }

signals:
    void windowChanged();
    void exposedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QPointer<QWindow> m_window;
    bool m_exposed = false;
};

} // namespace lumavert
