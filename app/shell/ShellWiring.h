#pragma once

#include "app/pill/PillAction.h"
#include "core/foundation/MainSection.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumavert {

// One subsystem's wiring at the composition root, and what it asks of the shell: the main
// window at a section, a notice in the pill, the settings, one of the application's own links.
// The shell hands each to whatever holds it when it comes. Main thread.
class ShellWiring : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void mainRequested(MainSection section);
    void noticeRequested(const QString& text, std::optional<PillAction> action, double seconds);
    void settingsRequested(const std::optional<QString>& anchor);
    void linkRequested(const QUrl& url);
};

} // namespace lumavert
