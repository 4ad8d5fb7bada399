#include "app/ui/LumavertThemeStore.h"
#include "app/ui/ThemeRuntime.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class ThemeStoreTest : public ::testing::Test
{
protected:
    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<FakeDesktopAppearance> desktop = std::make_shared<FakeDesktopAppearance>();

    std::unique_ptr<LumavertThemeStore> makeStore()
    {
        return std::make_unique<LumavertThemeStore>(defaults, desktop);
    }
    QVariantMap stored() const { return defaults->storedValues(); }
};

TEST_F(ThemeStoreTest, EmptyDefaultsLoadTheBrandThemeAndApplyOnce)
{
    auto store = makeStore();
    EXPECT_EQ(store->palette(), ThemePalette::lumavert);
    EXPECT_EQ(store->pillStyle(), PillStyle::soft);
    EXPECT_EQ(store->appearance(), AppearanceMode::system);
    EXPECT_EQ(store->revision(), 1);
    EXPECT_TRUE(ThemeRuntime::current().festival);
    EXPECT_EQ(ThemeRuntime::current().spec, PaletteSpecs::lumavert());
    // Loading never writes.
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(ThemeStoreTest, UnrecognisedValuesFallBackWithoutRewriting)
{
    defaults->set(QStringLiteral("themePalette"), QStringLiteral("Sky"));
    defaults->set(QStringLiteral("pillStyle"), QString());
    defaults->set(QStringLiteral("appearanceMode"), qint64(2));
    auto store = makeStore();
    EXPECT_EQ(store->palette(), ThemePalette::lumavert);
    EXPECT_EQ(store->pillStyle(), PillStyle::soft);
    EXPECT_EQ(store->appearance(), AppearanceMode::system);
    EXPECT_EQ(stored().value(QStringLiteral("themePalette")).toString(), QStringLiteral("Sky"));
}

TEST_F(ThemeStoreTest, StoredChoicesLoad)
{
    defaults->set(QStringLiteral("themePalette"), QStringLiteral("midnight"));
    defaults->set(QStringLiteral("pillStyle"), QStringLiteral("color"));
    defaults->set(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
    auto store = makeStore();
    EXPECT_EQ(store->palette(), ThemePalette::midnight);
    EXPECT_EQ(store->pillStyle(), PillStyle::color);
    EXPECT_TRUE(store->isDark());
    EXPECT_EQ(ThemeRuntime::current().spec, PaletteSpecs::midnight());
    EXPECT_FALSE(ThemeRuntime::current().festival);
}

TEST_F(ThemeStoreTest, PillStyleSavesAllThreeAndRebuildsWithoutApplying)
{
    auto store = makeStore();
    store->setPalette(ThemePalette::sage);
    int crossfades = 0;
    store->setCrossfade([&](const std::function<void()>& apply) {
        ++crossfades;
        apply();
    });
    defaults->remove(QStringLiteral("themePalette"));
    const qint64 before = store->revision();
    const ThemeRuntime::State runtime = ThemeRuntime::current();

    store->setPillStyle(PillStyle::quiet);

    EXPECT_EQ(store->revision(), before + 1);
    EXPECT_EQ(crossfades, 0);
    EXPECT_EQ(ThemeRuntime::current().spec, runtime.spec);
    EXPECT_EQ(stored().value(QStringLiteral("themePalette")).toString(), QStringLiteral("sage"));
    EXPECT_EQ(stored().value(QStringLiteral("pillStyle")).toString(), QStringLiteral("quiet"));
    EXPECT_EQ(
        stored().value(QStringLiteral("appearanceMode")).toString(), QStringLiteral("system"));
}

TEST_F(ThemeStoreTest, PaletteAndAppearanceApplyUnderTheCrossfade)
{
    auto store = makeStore();
    std::vector<qint64> revisionsSeen;
    store->setCrossfade([&](const std::function<void()>& apply) {
        revisionsSeen.push_back(store->revision());
        apply();
        revisionsSeen.push_back(store->revision());
    });

    store->setPalette(ThemePalette::graphite);
    EXPECT_EQ(ThemeRuntime::current().spec, PaletteSpecs::graphite());
    EXPECT_FALSE(ThemeRuntime::current().festival);
    store->setPalette(ThemePalette::lumavert);
    EXPECT_TRUE(ThemeRuntime::current().festival);
    // Choosing the palette already chosen still saves and applies.
    store->setPalette(ThemePalette::lumavert);
    store->setAppearance(AppearanceMode::dark);

    EXPECT_EQ(revisionsSeen, (std::vector<qint64> { 1, 2, 2, 3, 3, 4, 4, 5 }));
    EXPECT_EQ(stored().value(QStringLiteral("appearanceMode")).toString(), QStringLiteral("dark"));
}

TEST_F(ThemeStoreTest, AppearanceChoiceOverridesTheDesktop)
{
    AppearanceFacts darkDesktop;
    darkDesktop.colorScheme = AppearanceFacts::ColorScheme::dark;
    desktop->setFacts(darkDesktop);
    auto store = makeStore();
    QSignalSpy darkChanged(store.get(), &LumavertThemeStore::darkChanged);
    EXPECT_TRUE(store->isDark());
    store->setAppearance(AppearanceMode::light);
    EXPECT_FALSE(store->isDark());
    store->setAppearance(AppearanceMode::system);
    EXPECT_TRUE(store->isDark());
    EXPECT_EQ(darkChanged.count(), 2);

    // Following the desktop while on system.
    desktop->setFacts({});
    EXPECT_FALSE(store->isDark());
    EXPECT_EQ(darkChanged.count(), 3);
}

TEST_F(ThemeStoreTest, SystemPaletteFollowsTheDesktopAccent)
{
    AppearanceFacts purple;
    purple.accent = 0x9141AC;
    desktop->setFacts(purple);
    defaults->set(QStringLiteral("themePalette"), QStringLiteral("system"));
    auto store = makeStore();
    EXPECT_EQ(ThemeRuntime::current().spec, PaletteSpecs::accentPurple());
    EXPECT_FALSE(ThemeRuntime::current().festival);

    const qint64 before = store->revision();
    AppearanceFacts green;
    green.accent = 0x3A944A;
    desktop->setFacts(green);
    EXPECT_EQ(ThemeRuntime::current().spec, PaletteSpecs::accentGreen());
    EXPECT_EQ(store->revision(), before + 1);

    desktop->setFacts({});
    EXPECT_EQ(ThemeRuntime::current().spec, PaletteSpecs::accentBlue());
}

TEST_F(ThemeStoreTest, DesktopChangesLeaveANamedPaletteAlone)
{
    defaults->set(QStringLiteral("themePalette"), QStringLiteral("sky"));
    auto store = makeStore();
    const qint64 before = store->revision();
    AppearanceFacts red;
    red.accent = 0xE62D42;
    desktop->setFacts(red);
    EXPECT_EQ(store->revision(), before);
    EXPECT_EQ(ThemeRuntime::current().spec, PaletteSpecs::sky());
}

TEST_F(ThemeStoreTest, ViewsChooseByRawValue)
{
    auto store = makeStore();
    store->choosePalette(QStringLiteral("teal"));
    store->choosePillStyle(QStringLiteral("color"));
    store->chooseAppearance(QStringLiteral("dark"));
    const qint64 before = store->revision();
    store->choosePalette(QStringLiteral("Teal"));
    EXPECT_EQ(store->palette(), ThemePalette::teal);
    EXPECT_EQ(store->pillStyle(), PillStyle::color);
    EXPECT_EQ(store->appearance(), AppearanceMode::dark);
    EXPECT_EQ(store->revision(), before);
}

} // namespace
} // namespace lumavert
