#include "app/writing/lens/LensModule.h"

#include "app/ui/UiModule.h"
#include "app/writing/lens/ShimmerModel.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <mutex>

Q_IMPORT_QML_PLUGIN(Lumavert_LensPlugin)

namespace lumavert::LensModule {

void prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
    static std::once_flag types;
    std::call_once(types, [] {
        qmlRegisterUncreatableType<ShimmerModel>(
            "Lumavert.Lens.Items", 1, 0, "ShimmerModel", QStringLiteral("made by the shimmer"));
    });
}

} // namespace lumavert::LensModule
