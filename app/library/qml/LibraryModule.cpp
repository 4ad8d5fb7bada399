#include "app/library/qml/LibraryModule.h"

#include "app/ui/UiModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumavert_LibraryPlugin)

namespace lumavert::LibraryModule {

void prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
}

} // namespace lumavert::LibraryModule
