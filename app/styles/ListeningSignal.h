#pragma once

#include <QObject>

namespace lumavert {

// One flag for every practice sheet: true while a dictation is listening. The dictation
// controller sets it; the sheets show that the talk key is heard.
class ListeningSignal : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)

public:
    static ListeningSignal& shared();

    bool live() const { return m_live; }
    void setLive(bool live);

signals:
    void liveChanged();

private:
    using QObject::QObject;

    bool m_live = false;
};

} // namespace lumavert
