#pragma once

#include "app/ui/LumavertThemeStore.h"
#include "app/ui/UiModule.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "tests/support/QmlHarness.h"

#include <QQmlEngine>

namespace lumavert {

// The fake desktop every view test draws under, installed before the shared theme store exists.
inline FakeDesktopAppearance& fakeDesktop()
{
    static std::shared_ptr<FakeDesktopAppearance> desktop = [] {
        auto fake = std::make_shared<FakeDesktopAppearance>();
        DesktopAppearance::install(fake);
        UiModule::useSoftwareRenderer();
        return fake;
    }();
    return *desktop;
}

inline LumavertThemeStore& sharedStore()
{
    fakeDesktop();
    return LumavertThemeStore::shared();
}

inline QmlHarness makeHarness(QSize size = QSize(640, 480))
{
    sharedStore();
    return QmlHarness([](QQmlEngine& engine) { UiModule::prepare(engine); }, size);
}

// 0xRRGGBB of a colour, without alpha.
inline unsigned rgbOf(const QColor& color)
{
    return color.rgb() & 0xFFFFFFu;
}

} // namespace lumavert
