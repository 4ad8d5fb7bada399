// Renders every design-system component light and dark into PNG files, for a person to look at.
// Usage: lumavert_ui_gallery OUTPUT_FOLDER [COMPONENT...]

#include "app/pill/qml/PillContent.h"
#include "app/ui/LumavertThemeStore.h"
#include "app/ui/UiModule.h"
#include "platform/DesktopAppearance.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/gallery/PillSample.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>

using namespace lumavert;

namespace {

bool render(QQmlEngine& engine, const QString& file, const QString& output)
{
    QQmlComponent component(&engine, QUrl::fromLocalFile(file));
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return false;
    }
    QQuickWindow window;
    window.setColor(Qt::transparent);
    item->setParentItem(window.contentItem());
    window.resize(int(std::ceil(item->width())), int(std::ceil(item->height())));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // Let painted items and images settle.
    QTest::qWait(150);
    const QImage image = window.grabWindow();
    return !image.isNull() && image.save(output);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUTPUT_FOLDER [COMPONENT...]\n", argv[0]);
        return 2;
    }
    UiModule::useSoftwareRenderer();
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    DesktopAppearance::install(std::make_shared<FakeDesktopAppearance>());
    LumavertThemeStore& store = LumavertThemeStore::shared();
    qmlRegisterType<PillSample>("Lumavert.Gallery", 1, 0, "PillSample");

    const QDir pages(QStringLiteral(LUMAVERT_GALLERY_DIR));
    QStringList wanted;
    for (int i = 2; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[1]));

    int failures = 0;
    for (const QString& page :
        pages.entryList({ QStringLiteral("*.qml") }, QDir::Files, QDir::Name)) {
        const QString name = page.chopped(4);
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            store.setAppearance(mode);
            QQmlEngine engine;
            // The pill's module and the design system beneath it.
            PillContent::prepare(engine);
            const QString file = out.filePath(
                name + QLatin1Char('-') + AppearanceModes::rawValue(mode) + QStringLiteral(".png"));
            if (render(engine, pages.filePath(page), file)) {
                printf("%s\n", qPrintable(file));
            } else {
                fprintf(stderr, "could not render %s\n", qPrintable(file));
                ++failures;
            }
        }
    }
    return failures ? 1 : 0;
}
