#include "app/settings/SettingsModule.h"

#include "app/microphone/MicrophoneModule.h"
#include "app/ui/UiModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumavert_SettingsPlugin)

namespace lumavert::SettingsModule {

void prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
    MicrophoneModule::prepare(engine);
}

} // namespace lumavert::SettingsModule
