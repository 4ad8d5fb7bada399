#include "app/transcribe/qml/TranscribeModule.h"

#include "app/meetings/qml/MeetingsModule.h"
#include "app/microphone/MicrophoneModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumavert_TranscribePlugin)

namespace lumavert::TranscribeModule {

void prepare(QQmlEngine& engine)
{
    MeetingsModule::prepare(engine);
    // The rows' waveform.
    MicrophoneModule::prepare(engine);
}

} // namespace lumavert::TranscribeModule
