#include "platform/fake/InMemoryUserDefaults.h"

#include "tests/support/TestSupport.h"

#include <QPoint>

#include <gtest/gtest.h>

using namespace lumavert;

TEST(UserDefaults, TypedReadsAndRegisteredDefaults)
{
    InMemoryUserDefaults d;
    d.registerDefaults({ { "doubleTapLock", true } });
    EXPECT_EQ(d.boolean("doubleTapLock"), true);
    EXPECT_FALSE(d.contains("doubleTapLock")); // defaults are never stored
    d.set("doubleTapLock", false);
    EXPECT_EQ(d.boolean("doubleTapLock"), false);
    d.remove("doubleTapLock");
    EXPECT_EQ(d.boolean("doubleTapLock"), true);

    d.set("n", 1);
    EXPECT_FALSE(d.boolean("n")); // strict: a number is not a Boolean
    EXPECT_TRUE(d.lenientBool("n"));
    d.set("list", QVariantList { "a", 1 });
    EXPECT_FALSE(d.stringArray("list"));
    d.set("unsupported", QVariant::fromValue(QPoint(1, 2)));
    EXPECT_FALSE(d.contains("unsupported"));
}

TEST(UserDefaults, LenientBooleanReading)
{
    InMemoryUserDefaults d;
    struct Case
    {
        QVariant value;
        bool expected;
    };
    const Case cases[] = { { true, true }, { 0, false }, { 2.5, true }, { "YES", true },
        { "true", true }, { "no", false }, { "1", true }, { QVariantList {}, false } };
    for (const auto& c : cases) {
        d.set("k", c.value);
        EXPECT_EQ(d.lenientBool("k"), c.expected) << c.value.toString().toStdString();
    }
    d.remove("k");
    EXPECT_FALSE(d.lenientBool("k"));
}

TEST(UserDefaults, SuitesShareOneObjectAndRejectBadNames)
{
    auto backend = test::freshDefaults();
    EXPECT_EQ(UserDefaults::suite("group.test"), UserDefaults::suite("group.test"));
    EXPECT_EQ(UserDefaults::suite("ai.lumavert.mac"), UserDefaults::standard());
    EXPECT_EQ(UserDefaults::suite(""), nullptr);
    EXPECT_EQ(UserDefaults::suite("a/b"), nullptr);
    EXPECT_FALSE(UserDefaults::persistentDomain("com.old.app"));
    backend->setDomain("com.old.app", { { "hotkey", "fn" } });
    EXPECT_EQ(UserDefaults::persistentDomain("com.old.app")->value("hotkey"), QStringLiteral("fn"));
    UserDefaults::removePersistentDomain("com.old.app");
    EXPECT_FALSE(UserDefaults::persistentDomain("com.old.app"));
}
