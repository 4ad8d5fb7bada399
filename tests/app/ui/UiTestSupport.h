#pragma once

#include "app/ui/LumavertThemeStore.h"
#include "app/ui/UiModule.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "tests/support/QmlHarness.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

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

// The process's one theme store follows whichever desktop was installed when something first
// asked for it, perhaps a whole application built by an earlier test: it is made over the fake
// before any test runs, so that every view test can change the desktop it draws under.
class FakeDesktopFirst final : public ::testing::Environment
{
public:
    void SetUp() override { sharedStore(); }
};
inline ::testing::Environment* const fakeDesktopFirst
    = ::testing::AddGlobalTestEnvironment(new FakeDesktopFirst);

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

// Whether a screen reader reads the item as the text it shows, and that text is not empty.
inline ::testing::AssertionResult readOutAsItsText(QQuickItem* item)
{
    if (!item)
        return ::testing::AssertionFailure() << "no such item";
    const QString text = item->property("text").toString();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
    if (!accessible)
        return ::testing::AssertionFailure() << "not read out at all: " << text.toStdString();
    const QString name = accessible->text(QAccessible::Name);
    if (text.isEmpty() || name != text)
        return ::testing::AssertionFailure() << "read out as \"" << name.toStdString()
                                             << "\", shows \"" << text.toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

} // namespace lumavert
