#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace lumavert {

// Set by the appearance rows just before they change the theme. The theme rebuilds every view,
// the settings window too; the settings pane takes the marker when it is built again and, when
// it was set, returns to the tab that holds these rows.
class AppearanceRowsMarker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool themeChangePending READ themeChangePending NOTIFY themeChangePendingChanged)
public:
    static AppearanceRowsMarker& shared();
    static AppearanceRowsMarker* create(QQmlEngine*, QJSEngine*);

    bool themeChangePending() const { return m_pending; }
    Q_INVOKABLE void markPending();
    // Reads and clears the marker.
    Q_INVOKABLE bool takePending();

signals:
    void themeChangePendingChanged();

private:
    // Only the one shared marker: QML must not make its own through a default constructor.
    struct Token
    {
    };
    explicit AppearanceRowsMarker(Token) { }
    bool m_pending = false;
};

} // namespace lumavert
