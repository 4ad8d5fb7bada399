#include "app/ui/UiModule.h"

#include "app/ui/AppIconProvider.h"
#include "app/ui/IconProvider.h"
#include "app/ui/Typography.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <mutex>

Q_IMPORT_QML_PLUGIN(Lumavert_UiPlugin)

namespace lumavert::UiModule {

void useSoftwareRenderer()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // A window asked to draw waits 5 ms before it does, a wake-up of its own each frame; the
    // views step together on one beat and draw in that beat's own wake-up instead.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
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
