#include "platform/SeamRegistry.h"

#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

struct Greeter
{
    virtual ~Greeter() = default;
    virtual QString greeting() = 0;
};

struct SilentGreeter final : Greeter
{
    QString greeting() override { return {}; }
};

struct LoudGreeter final : Greeter
{
    QString greeting() override { return QStringLiteral("hello"); }
};

TEST(SeamRegistry, NullUntilInstalledAndAgainOnceRemovedSaidOnce)
{
    test::LogLines log;
    SeamRegistry<Greeter> registry("Greeter", std::make_shared<SilentGreeter>());
    const auto null = registry.current();
    ASSERT_TRUE(null);
    EXPECT_EQ(null->greeting(), QString());
    EXPECT_EQ(registry.current(), null) << "one null object, not one per call";

    const auto loud = std::make_shared<LoudGreeter>();
    registry.install(loud);
    EXPECT_EQ(registry.current(), loud);
    registry.install(nullptr);
    EXPECT_EQ(registry.current(), null);

    EXPECT_EQ(log.lines(),
        QStringList { QStringLiteral("no Greeter installed — using one that does nothing") });
}

// The product's defaults must never be an in-memory fake that seems to work.
TEST(SeamRegistry, UninstalledClipboardAndSettingsKeepNothing)
{
    Pasteboard::install(nullptr);
    const auto pasteboard = Pasteboard::current();
    pasteboard->writeItems({ { { Pasteboard::plainTextType, "text" } } });
    EXPECT_TRUE(pasteboard->items().empty());
    EXPECT_EQ(pasteboard->changeCount(), 0);
    EXPECT_EQ(std::dynamic_pointer_cast<FakePasteboard>(pasteboard), nullptr);
    const auto fake = std::make_shared<FakePasteboard>();
    Pasteboard::install(fake);
    EXPECT_EQ(Pasteboard::current(), fake);
    Pasteboard::install(nullptr);

    const auto installed = UserDefaultsBackend::current();
    UserDefaultsBackend::install(nullptr);
    const auto defaults = UserDefaults::standard();
    ASSERT_TRUE(defaults);
    defaults->registerDefaults({ { QStringLiteral("key"), true } });
    defaults->set(QStringLiteral("other"), QStringLiteral("value"));
    EXPECT_EQ(defaults->object(QStringLiteral("key")), std::nullopt);
    EXPECT_TRUE(defaults->storedValues().isEmpty());
    EXPECT_EQ(UserDefaults::persistentDomain(QStringLiteral("ai.lumavert.mac")), std::nullopt);
    UserDefaultsBackend::install(installed);
}

} // namespace
} // namespace lumavert
