#include "app/writing/settings/WritingSettingsModule.h"

#include "app/settings/SettingsModule.h"
#include "app/styles/StylesModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumavert_WritingSettingsPlugin)

namespace lumavert::WritingSettingsModule {

void prepare(QQmlEngine& engine)
{
    StylesModule::prepare(engine);
    SettingsModule::prepare(engine);
}

} // namespace lumavert::WritingSettingsModule
