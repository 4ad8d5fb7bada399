#pragma once

#include <QObject>
#include <QString>

namespace lumavert {

// What the sidebar's status card needs of the pause of dictation; the pause controller serves it.
class PauseControl : public QObject
{
    Q_OBJECT
public:
    enum class Duration { oneHour, untilTomorrow, indefinitely };

    using QObject::QObject;

    virtual bool isPaused() const = 0;
    // "Paused", "Paused until 14:30" or "Paused until tomorrow".
    virtual QString label() const = 0;
    virtual void pause(Duration duration) = 0;
    virtual void resume() = 0;

signals:
    // Paused, resumed, or a timed pause ran out.
    void changed();
};

} // namespace lumavert
