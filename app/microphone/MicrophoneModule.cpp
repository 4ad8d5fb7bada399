#include "app/microphone/MicrophoneModule.h"

#include "app/ui/UiModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumavert_MicrophonePlugin)

namespace lumavert::MicrophoneModule {

void prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
}

} // namespace lumavert::MicrophoneModule
