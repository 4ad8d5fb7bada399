#pragma once

#include "base/CancelToken.h"
#include "core/foundation/FeatureChecklist.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace lumavert {

class Clock;

// The sidebar's "Things to try": the checklist's items and how many are done, and starting an
// item, which opens its page and, a moment later, asks the page's intro to start its try.
class SidebarChecklist : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // raw, title, detail and done of every item, in the checklist's order.
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)

public:
    struct Services
    {
        // Null: the system clock.
        Clock* clock = nullptr;
        // Whether this program may record the screen; empty: it may (no Linux desktop asks).
        std::function<bool()> screenRecordingAllowed;
    };

    static constexpr int startTryDelayMs = 350;

    explicit SidebarChecklist(QObject* parent = nullptr);
    explicit SidebarChecklist(Services services, QObject* parent = nullptr);
    ~SidebarChecklist() override;

    // The main-window section an item opens, and the try id its intro answers.
    static std::optional<QString> section(FeatureChecklist::Item item);
    static std::optional<QString> tryId(FeatureChecklist::Item item);

    QVariantList items() const;
    int doneCount() const;
    bool shown() const;

    // Starts an item by its raw value; an unknown one does nothing.
    Q_INVOKABLE void tryItem(const QString& raw);
    void tryItem(FeatureChecklist::Item item);
    Q_INVOKABLE void hide();

signals:
    void changed();

private:
    Clock& clock() const;
    bool screenAllowed() const;

    Services m_services;
    CancelToken m_pending;
    quint64 m_observer = 0;
};

} // namespace lumavert
