#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace lumavert {

// Makes the shell's windows from their QML types when they are opened and destroys them when
// they close; the QML engine lives only while one of them is open, so an idle application holds
// no view.
class WindowHost : public QObject
{
    Q_OBJECT
public:
    explicit WindowHost(QObject* parent = nullptr);
    ~WindowHost() override;

    // A window of `type` (a Window of the Lumavert.Shell module) with these properties; null
    // when it cannot be made (the reason is logged).
    QQuickWindow* open(const QString& type, const QVariantMap& properties);
    int openCount() const { return m_open; }
    bool hasEngine() const { return m_engine != nullptr; }

signals:
    void windowClosed(QQuickWindow* window);

private:
    void release(QQuickWindow* window);

    std::unique_ptr<QQmlEngine> m_engine;
    int m_open = 0;
};

} // namespace lumavert
