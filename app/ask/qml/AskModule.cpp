#include "app/ask/qml/AskModule.h"

#include "app/ui/UiModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumavert_AskPlugin)

namespace lumavert::AskModule {

void prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
}

} // namespace lumavert::AskModule
