#pragma once

#include <QObject>
#include <QString>

namespace lumavert {

// Whether the talk key can be had: the key tap's answer at the last readiness refresh. Every
// view that names the key reads it here, so that none tells the user to hold a key nothing
// hears, and each says instead what else starts a dictation. Main thread.
class TalkKeyState final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY changed)

public:
    static TalkKeyState& shared();

    // Until the tap has answered, the key counts as there.
    bool unavailable() const { return m_unavailable; }
    void setUnavailable(bool unavailable);

    // The readiness line while the key is unavailable.
    static QString statusLine();
    // What a page says in its place: the pill, or a desktop shortcut that runs the toggle.
    static QString advice();

signals:
    void changed();

private:
    TalkKeyState() = default;

    bool m_unavailable = false;
};

} // namespace lumavert
