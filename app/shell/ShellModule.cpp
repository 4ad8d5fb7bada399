#include "app/shell/ShellModule.h"

#include "app/shell/ReportDocumentItem.h"
#include "app/styles/IntroStage.h"
#include "app/styles/StylesModule.h"
#include "app/ui/UiModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <mutex>

Q_IMPORT_QML_PLUGIN(Lumavert_ShellPlugin)

namespace lumavert::ShellModule {

void prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
    StylesModule::prepare(engine);
    // The shell's C++ items live in the application library, outside the QML module.
    static std::once_flag types;
    std::call_once(types, [] {
        qmlRegisterType<ReportDocumentItem>("Lumavert.Shell.Items", 1, 0, "ReportDocument");
        qmlRegisterSingletonType<IntroStage>("Lumavert.Shell.Items", 1, 0, "IntroStage",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new IntroStage; });
    });
}

} // namespace lumavert::ShellModule
