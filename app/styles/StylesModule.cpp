#include "app/styles/StylesModule.h"

#include "app/ui/UiModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumavert_StylesPlugin)

namespace lumavert::StylesModule {

void prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
}

} // namespace lumavert::StylesModule
