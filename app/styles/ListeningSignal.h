#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace lumavert {

// One flag for every practice sheet: true while a dictation is listening. The dictation
// controller sets it; the sheets show that the talk key is heard.
class ListeningSignal : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)

public:
    static ListeningSignal& shared();
    // One for every engine; none of them owns it.
    static ListeningSignal* create(QQmlEngine*, QJSEngine*);

    bool live() const { return m_live; }
    void setLive(bool live);

signals:
    void liveChanged();

private:
    // Only shared() makes one, so every engine is given the same.
    ListeningSignal() = default;

    bool m_live = false;
};

} // namespace lumavert
