#include "core/history/DictationReceipt.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

using namespace lumavert;

namespace {

SentItem itemA(int times = 1)
{
    SentItem a(SentItem::Kind::text, QStringLiteral("generativelanguage.googleapis.com"),
        QStringLiteral("gemini-2.5-flash"), QStringLiteral("polish"));
    a.textWords = 12;
    a.times = times;
    return a;
}

SentItem itemB()
{
    SentItem b(SentItem::Kind::audioUpload, QStringLiteral("lumavert"),
        QStringLiteral("lumavert-edge"), QStringLiteral("transcribe"));
    b.signedIn = true;
    b.vocabularyTerms = 40;
    return b;
}

} // namespace

TEST(DictationReceipt, AppendMergesEqualNeighboursOnly)
{
    DictationReceipt receipt({ itemA(1) }, false);
    receipt.append({ itemA(1), itemA(2), itemB() });
    EXPECT_EQ(receipt.items, (std::vector<SentItem> { itemA(4), itemB() }));

    // An item equal to an earlier, non-adjacent one starts a new entry.
    receipt.append({ itemA(1), itemB() });
    EXPECT_EQ(receipt.items, (std::vector<SentItem> { itemA(4), itemB(), itemA(1), itemB() }));

    DictationReceipt empty({}, true);
    empty.append({ itemA(3) });
    EXPECT_EQ(empty.items, (std::vector<SentItem> { itemA(3) }));
}

TEST(DictationReceipt, MergeTestIgnoresOnlyTimes)
{
    SentItem other = itemA();
    other.searched = false;
    EXPECT_FALSE(itemA().equalIgnoringTimes(other));
    EXPECT_TRUE(itemA(1).equalIgnoringTimes(itemA(7)));
    EXPECT_NE(itemA(1), itemA(7));
}

TEST(DictationReceipt, ItemWithoutOptionalsLeavesTheirKeysOut)
{
    const QJsonObject o = itemA().toJson();
    for (const char* key :
        { "searched", "hints", "hintSources", "screenChars", "windowTitle", "screenshots" })
        EXPECT_FALSE(o.contains(QLatin1String(key))) << key;
    EXPECT_EQ(o.size(), 12);
    EXPECT_EQ(o.value(QStringLiteral("kind")).toString(), QStringLiteral("text"));
}

TEST(DictationReceipt, RoundTripKeepsEveryField)
{
    SentItem full = itemB();
    full.kind = SentItem::Kind::audioStream;
    full.times = 3;
    full.windowNames = 2;
    full.spellingPairs = 4;
    full.selectionWords = 9;
    full.appIdentifier = true;
    full.searched = true;
    full.hints = QStringList { QStringLiteral("Zoë"), QStringLiteral("Kubernetes") };
    full.hintSources = QStringList { QStringLiteral("window"), QStringLiteral("title") };
    full.screenChars = 1200;
    full.windowTitle = true;
    full.screenshots = 2;
    const DictationReceipt receipt({ itemA(), full }, true, QStringLiteral("on-device/en_US"));
    auto back = DictationReceipt::fromJson(receipt.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, receipt);
}

TEST(DictationReceipt, DecodingIsStrict)
{
    struct Case
    {
        const char* name;
        std::function<void(QJsonObject&)> damage;
    };
    const Case cases[] = {
        { "unknown kind", [](QJsonObject& o) { o.insert(QStringLiteral("kind"), "video"); } },
        { "no kind", [](QJsonObject& o) { o.remove(QStringLiteral("kind")); } },
        { "no times", [](QJsonObject& o) { o.remove(QStringLiteral("times")); } },
        { "no host", [](QJsonObject& o) { o.remove(QStringLiteral("host")); } },
        { "no signedIn", [](QJsonObject& o) { o.remove(QStringLiteral("signedIn")); } },
        { "fractional count", [](QJsonObject& o) { o.insert(QStringLiteral("textWords"), 1.5); } },
        { "hints not texts",
            [](QJsonObject& o) { o.insert(QStringLiteral("hints"), QJsonArray { 1 }); } },
    };
    for (const Case& c : cases) {
        QJsonObject item = itemA().toJson();
        c.damage(item);
        EXPECT_FALSE(SentItem::fromJson(item).has_value()) << c.name;
        const QJsonObject receipt { { "items", QJsonArray { itemB().toJson(), item } },
            { "partial", false } };
        EXPECT_FALSE(DictationReceipt::fromJson(receipt).has_value()) << c.name;
    }
    EXPECT_FALSE(DictationReceipt::fromJson(QJsonObject { { "items", QJsonArray() } }).has_value());
    EXPECT_FALSE(DictationReceipt::fromJson(QJsonObject { { "partial", true } }).has_value());
}

TEST(DictationReceipt, EqualityCoversPartialAndOnDevice)
{
    const DictationReceipt plain({ itemA() }, false);
    EXPECT_EQ(plain, DictationReceipt({ itemA() }, false, std::nullopt));
    EXPECT_NE(plain, DictationReceipt({ itemA() }, true));
    EXPECT_NE(plain, DictationReceipt({ itemA() }, false, QStringLiteral("on-device/en_US")));
    EXPECT_NE(plain, DictationReceipt({ itemA(), itemA() }, false));
    auto decoded = DictationReceipt::fromJson(plain.toJson());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_FALSE(plain.toJson().contains(QStringLiteral("onDevice")));
    EXPECT_EQ(*decoded, plain);
}
