#include "app/writing/lens/LensModule.h"

#include "app/ui/UiModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumavert_LensPlugin)

namespace lumavert::LensModule {

void prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
}

} // namespace lumavert::LensModule
