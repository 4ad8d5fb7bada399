#include "app/writing/settings/WritingSettingsModule.h"

#include "app/settings/SettingsModule.h"
#include "app/styles/StylesModule.h"
#include "app/writing/settings/CustomToolEditorModel.h"
#include "app/writing/settings/SkillsSectionModel.h"
#include "app/writing/settings/TryItSandbox.h"
#include "app/writing/settings/WritingToolsPageModel.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <mutex>

Q_IMPORT_QML_PLUGIN(Lumavert_WritingSettingsPlugin)

namespace lumavert::WritingSettingsModule {

void prepare(QQmlEngine& engine)
{
    StylesModule::prepare(engine);
    SettingsModule::prepare(engine);
    static std::once_flag types;
    std::call_once(types, [] {
        const char* uri = "Lumavert.WritingSettings.Items";
        qmlRegisterType<WritingToolsPageModel>(uri, 1, 0, "WritingToolsPageModel");
        qmlRegisterUncreatableType<CustomToolEditorModel>(
            uri, 1, 0, "CustomToolEditorModel", QStringLiteral("made by the page"));
        qmlRegisterUncreatableType<SkillsSectionModel>(
            uri, 1, 0, "SkillsSectionModel", QStringLiteral("made by the page"));
        qmlRegisterSingletonType<TryItSandbox>(
            uri, 1, 0, "TryItSandbox", [](QQmlEngine*, QJSEngine*) -> QObject* {
                QObject* sandbox = &TryItSandbox::shared();
                QQmlEngine::setObjectOwnership(sandbox, QQmlEngine::CppOwnership);
                return sandbox;
            });
    });
}

} // namespace lumavert::WritingSettingsModule
