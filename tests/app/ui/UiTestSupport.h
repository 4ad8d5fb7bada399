#pragma once

#include "app/ui/AppearanceMode.h"
#include "app/ui/LumavertThemeStore.h"
#include "app/ui/UiModule.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "tests/support/QmlHarness.h"

#include <QAccessible>
#include <QColor>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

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

// Every colour a tree of items draws with (its own colour properties and its border's), one line
// per item in tree order, named by the item's objectName or type. Two trees built alike compare
// equal when they are drawn alike: a view switched to a theme, against one made in it.
inline QStringList coloursOf(QQuickItem* root)
{
    QStringList lines;
    const auto colours = [](const QObject* object) {
        QStringList found;
        const QMetaObject* meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.metaType().id() == QMetaType::QColor)
                found << QStringLiteral("%1=%2").arg(QString::fromLatin1(property.name()),
                    property.read(object).value<QColor>().name(QColor::HexArgb));
        }
        return found;
    };
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        QStringList found = colours(item);
        if (auto* border = item->property("border").value<QObject*>())
            for (const QString& colour : colours(border))
                found << QStringLiteral("border.") + colour;
        if (!found.isEmpty())
            lines
                << (item->objectName().isEmpty()
                           ? QString::fromLatin1(item->metaObject()->className()).section('_', 0, 0)
                           : item->objectName())
                    + QLatin1Char(' ') + found.join(QLatin1Char(' '));
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(root);
    return lines;
}

// A view open while the appearance flips draws as one made in the new appearance: `make` gives a
// harness and `load` the view in it, once in each appearance and once to be switched.
inline void expectFollowsAppearanceLive(
    const std::function<QmlHarness()>& make, const std::function<QQuickItem*(QmlHarness&)>& load)
{
    const std::pair<AppearanceMode, AppearanceMode> flips[]
        = { { AppearanceMode::light, AppearanceMode::dark },
              { AppearanceMode::dark, AppearanceMode::light } };
    for (const auto& [from, to] : flips) {
        SCOPED_TRACE(from == AppearanceMode::light ? "light to dark" : "dark to light");
        QStringList before;
        QStringList switched;
        {
            sharedStore().setAppearance(from);
            QmlHarness h = make();
            ASSERT_TRUE(load(h)) << QmlHarness::messages().join('\n').toStdString();
            ASSERT_TRUE(h.waitForBehaviors());
            before = coloursOf(h.root());
            sharedStore().setAppearance(to);
            ASSERT_TRUE(h.waitForBehaviors());
            switched = coloursOf(h.root());
        }
        QmlHarness h = make();
        ASSERT_TRUE(load(h));
        ASSERT_TRUE(h.waitForBehaviors());
        const QStringList made = coloursOf(h.root());
        EXPECT_NE(before, made) << "the two appearances draw alike";
        // Only the lines that differ, each as switched against as made.
        QStringList differ;
        for (qsizetype i = 0; i < std::max(switched.size(), made.size()); ++i) {
            const QString a = switched.value(i);
            const QString b = made.value(i);
            if (a != b)
                differ << QStringLiteral("  switched: %1\n  made:     %2").arg(a, b);
        }
        EXPECT_TRUE(differ.isEmpty()) << differ.join('\n').toStdString();
    }
}

} // namespace lumavert
