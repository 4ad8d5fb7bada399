#include "app/ui/StartupTrace.h"

#include "base/Log.h"

#include <QQuickWindow>
#include <QSet>

#include <memory>

namespace lumavert::StartupTrace {

void mark(const char* stage)
{
    static QSet<QByteArray> reached;
    if (reached.contains(stage))
        return;
    reached.insert(stage);
    qCInfo(Log::session, "start-up: %s", stage);
}

void markFirstFrame(QQuickWindow& window, const char* stage)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection
        = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [connection, stage] {
              QObject::disconnect(*connection);
              mark(stage);
          });
}

} // namespace lumavert::StartupTrace
