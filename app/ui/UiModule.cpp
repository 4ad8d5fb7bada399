#include "app/ui/UiModule.h"

#include "app/ui/AppIconProvider.h"
#include "app/ui/IconProvider.h"
#include "app/ui/Typography.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <mutex>
#include <utility>

Q_IMPORT_QML_PLUGIN(Lumavert_UiPlugin)

namespace lumavert::UiModule {
namespace {

constexpr char updateWait[] = "QT_QPA_UPDATE_IDLE_TIME";
bool updateWaitSetByUs = false;

void forgetUpdateWait()
{
    if (std::exchange(updateWaitSetByUs, false))
        qunsetenv(updateWait);
}

// Qt reads the wait once, at the first window asked to draw; that window's update request comes
// after the read.
class UpdateWaitForgetter final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            forgetUpdateWait();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void useSoftwareRenderer()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // A window asked to draw waits 5 ms before it does, a wake-up of its own each frame; the
    // views step together on one beat and draw in that beat's own wake-up instead.
    if (!qEnvironmentVariableIsSet(updateWait)) {
        qputenv(updateWait, "0");
        updateWaitSetByUs = true;
    }
}

void forgetUpdateWaitOnceRead(QCoreApplication& app)
{
    if (updateWaitSetByUs)
        app.installEventFilter(new UpdateWaitForgetter(&app));
}

void prepare(QQmlEngine& engine)
{
    static std::once_flag fonts;
    std::call_once(fonts, [] { Typography::install(); });
    // Once per engine: the panels that share one each ask for it.
    if (engine.imageProvider(QLatin1String(IconProvider::scheme)))
        return;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QLatin1String(IconProvider::scheme), new IconProvider);
    if (!engine.imageProvider(QLatin1String(AppIconProvider::scheme)))
        engine.addImageProvider(QLatin1String(AppIconProvider::scheme), new AppIconProvider);
}

} // namespace lumavert::UiModule
