#include "app/styles/StylesModule.h"

#include "app/styles/FeatureIntroModel.h"
#include "app/styles/ListeningSignal.h"
#include "app/styles/SidebarChecklist.h"
#include "app/styles/StylesModel.h"
#include "app/styles/TourAnchorReporter.h"
#include "app/ui/UiModule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <mutex>

Q_IMPORT_QML_PLUGIN(Lumavert_StylesPlugin)

namespace lumavert::StylesModule {

void prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
    // The models and the tour reporter live in the application library, outside the QML module.
    static std::once_flag types;
    std::call_once(types, [] {
        qmlRegisterType<StylesModel>("Lumavert.Styles.Items", 1, 0, "StylesModel");
        qmlRegisterType<FeatureIntroModel>("Lumavert.Styles.Items", 1, 0, "FeatureIntroModel");
        // One flag for every engine; none of them owns it.
        qmlRegisterSingletonType<ListeningSignal>("Lumavert.Styles.Items", 1, 0, "ListeningSignal",
            [](QQmlEngine*, QJSEngine*) -> QObject* {
                QObject* signal = &ListeningSignal::shared();
                QQmlEngine::setObjectOwnership(signal, QQmlEngine::CppOwnership);
                return signal;
            });
        qmlRegisterType<SidebarChecklist>("Lumavert.Styles.Items", 1, 0, "SidebarChecklist");
        qmlRegisterType<TourAnchorReporter>("Lumavert.Styles.Items", 1, 0, "TourAnchorReporter");
    });
}

} // namespace lumavert::StylesModule
