#include "app/shell/ShellModule.h"

#include "app/library/qml/LibraryModule.h"
#include "app/styles/StylesModule.h"
#include "app/transcribe/qml/TranscribeModule.h"
#include "app/ui/UiModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumavert_ShellPlugin)

namespace lumavert::ShellModule {

void prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
    StylesModule::prepare(engine);
    // The sidebar's insights row.
    LibraryModule::prepare(engine);
    // The Transcribe page, and the meetings views it shows.
    TranscribeModule::prepare(engine);
}

} // namespace lumavert::ShellModule
