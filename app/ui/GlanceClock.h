#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// A repeating timer for views that step a picture a few times a second. QML's Timer rides the
// animation clock, which wakes the process sixty times a second for as long as any one runs;
// this one wakes only when it fires.
class GlanceClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    explicit GlanceClock(QObject* parent = nullptr);

    int interval() const { return m_timer.interval(); }
    void setInterval(int ms);
    bool isRunning() const { return m_timer.isActive(); }
    void setRunning(bool running);

signals:
    void triggered();
    void intervalChanged();
    void runningChanged();

private:
    QTimer m_timer;
};

} // namespace lumavert
