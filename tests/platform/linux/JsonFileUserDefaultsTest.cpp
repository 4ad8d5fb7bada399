#include "platform/linux/JsonFileUserDefaults.h"
#include "tests/support/FullDisk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace lumavert;

TEST(JsonFileUserDefaults, EveryStoredTypeReadsBackAsItself)
{
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5, 600), Qt::UTC);
    const QVariantMap nested {
        { "$data", QStringLiteral("not a tag") },
    };
    {
        JsonFileUserDefaultsBackend backend(dir.path());
        auto d = backend.open("ai.lumavert.mac");
        d->set("flag", false);
        d->set("count", 7);
        d->set("ratio", 2.0);
        d->set("floor", -INFINITY);
        d->set("name", QStringLiteral("Zoë"));
        d->set("blob", QByteArray("\x00\xff", 2));
        d->set("when", when);
        d->set("list", QStringList { "a", "b" });
        d->set("map", nested);
    }
    JsonFileUserDefaultsBackend reopened(dir.path());
    auto d = reopened.open("ai.lumavert.mac");
    EXPECT_EQ(d->boolean("flag"), false);
    EXPECT_EQ(d->integer("count"), 7);
    EXPECT_FALSE(d->integer("ratio")); // a double, even with an integral value
    EXPECT_EQ(d->number("ratio"), 2.0);
    EXPECT_TRUE(std::isinf(*d->number("floor")));
    EXPECT_EQ(d->string("name"), QStringLiteral("Zoë"));
    EXPECT_EQ(d->data("blob"), QByteArray("\x00\xff", 2));
    EXPECT_EQ(d->date("when"), when);
    EXPECT_EQ(d->stringArray("list"), QStringList({ "a", "b" }));
    EXPECT_EQ(d->dictionary("map"), nested);
    EXPECT_FALSE(d->boolean("missing")); // absent is not false
}

TEST(JsonFileUserDefaults, DomainsAreFilesAndBadNamesAreRefused)
{
    QTemporaryDir dir;
    JsonFileUserDefaultsBackend backend(dir.path());
    EXPECT_EQ(backend.open("../escape"), nullptr);
    EXPECT_EQ(backend.open(".hidden"), nullptr);
    EXPECT_FALSE(backend.hasDomain("com.other.app"));
    backend.open("com.other.app")->set("k", 1);
    EXPECT_TRUE(QFile::exists(dir.path() + "/com.other.app.json"));
    EXPECT_TRUE(backend.hasDomain("com.other.app"));
    backend.removeDomain("com.other.app");
    EXPECT_FALSE(backend.hasDomain("com.other.app"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/com.other.app.json"));
}

TEST(JsonFileUserDefaults, UnreadableFileIsKeptAsideNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/ai.lumavert.mac.json";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    JsonFileUserDefaultsBackend backend(dir.path());
    auto d = backend.open("ai.lumavert.mac");
    EXPECT_TRUE(d->storedValues().isEmpty());
    d->set("k", true);
    QFile aside(path + ".corrupt");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
}

TEST(JsonFileUserDefaults, TemporaryFilesLeftByAKillAreRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList leftovers { "ai.lumavert.mac.json.AbC123", "ai.lumavert.mac.json.zzzzzz" };
    const QStringList kept { "ai.lumavert.mac.json.corrupt", "ai.lumavert.mac.json.ab-123",
        "other.json.AbC123", "ai.lumavert.mac.json" };
    for (const QString& name : leftovers + kept) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name == "ai.lumavert.mac.json" ? "{\"a\": true}" : "partial");
    }
    JsonFileUserDefaultsBackend backend(dir.path());
    auto d = backend.open("ai.lumavert.mac");
    EXPECT_EQ(d->boolean("a"), true);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(dir.filePath(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
}

TEST(JsonFileUserDefaults, AFullDiskKeepsTheSettingsLastSaved)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/ai.lumavert.mac.json";
    JsonFileUserDefaultsBackend backend(dir.path());
    auto d = backend.open("ai.lumavert.mac");
    d->set("name", QStringLiteral("kept"));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray saved = before.readAll();
    ASSERT_FALSE(saved.isEmpty());
    {
        test::FullDisk full;
        ASSERT_TRUE(full.isFull());
        d->set("name", QStringLiteral("lost"));
    }
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), saved);
}
