#include "core/meetings/CallMarkerStore.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/FakeHttpsServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Signs a body as "signed:" and its digest; the real check is the update key's Ed25519.
class FakeSignatures final : public CallMarkerStore::SignatureCheck
{
public:
    static QByteArray sign(const QByteArray& body)
    {
        return "signed:" + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    }
    bool verify(const QByteArray& body, const QByteArray& signature) const override
    {
        return signature.trimmed() == sign(body);
    }
};

QByteArray markers(int version, const QString& tile = QStringLiteral("oZRSLe"))
{
    CallMarkers set = CallMarkers::builtIn();
    set.version = version;
    set.meet.tile = { tile };
    return QJsonDocument(set.toJson()).toJson();
}

const QDateTime day0 = QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);

class CallMarkerStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.isListening())
            GTEST_SKIP() << "no https test server";
        network.setProxy(QNetworkProxy::NoProxy);
    }

    std::unique_ptr<CallMarkerStore> store()
    {
        CallMarkerStore::Options options;
        options.cache = cache();
        options.feed = server.url(QStringLiteral("call-markers.json"));
        options.signatures = std::make_shared<FakeSignatures>();
        options.network = &network;
        options.defaults = &defaults;
        options.ssl = server.clientConfiguration();
        return std::make_unique<CallMarkerStore>(options);
    }
    QString cache() const { return folder.filePath(QStringLiteral("data/call-markers.json")); }
    QByteArray cached() const
    {
        QFile file(cache());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void publish(const QByteArray& body, std::optional<QByteArray> signature = {}, int status = 200)
    {
        server.serve(QStringLiteral("call-markers.json"), body, status);
        server.serve(QStringLiteral("call-markers.json.sig"),
            signature.value_or(FakeSignatures::sign(body)));
    }
    int feedRequests() const
    {
        return int(server.requests().count(QStringLiteral("call-markers.json")));
    }

    test::FakeHttpsServer server;
    QNetworkAccessManager network;
    InMemoryUserDefaults defaults;
    QTemporaryDir folder;
};

TEST_F(CallMarkerStoreTest, StartsFromTheBuiltInSetOrANewerCache)
{
    EXPECT_EQ(store()->markers(), CallMarkers::builtIn());

    QDir().mkpath(QFileInfo(cache()).absolutePath());
    for (const auto& [body, version] : std::vector<std::pair<QByteArray, int>> {
             { markers(2, "equal"), 2 }, { "{broken", 2 }, { markers(3, "newer"), 3 } }) {
        QFile file(cache());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body);
        file.close();
        EXPECT_EQ(store()->markers().version, version) << body.left(20).toStdString();
    }
    EXPECT_EQ(store()->markers().meet.tile, QStringList { "newer" });
}

TEST_F(CallMarkerStoreTest, ASignedNewerSetReplacesTheCurrentOneAndIsCached)
{
    auto markerStore = store();
    const QByteArray body = markers(3, "fresh");
    publish(body);
    QCoro::waitFor(markerStore->refresh(day0));
    EXPECT_EQ(markerStore->markers().meet.tile, QStringList { "fresh" });
    EXPECT_EQ(cached(), body);
    EXPECT_EQ(defaults.date(CallMarkerStore::checkedAtKey), day0);

    // Same version a day later: the file stays as it was.
    publish(markers(3, "other"));
    QCoro::waitFor(markerStore->refresh(day0.addDays(1)));
    EXPECT_EQ(markerStore->markers().meet.tile, QStringList { "fresh" });
    EXPECT_EQ(cached(), body);
    EXPECT_EQ(feedRequests(), 2);
}

TEST_F(CallMarkerStoreTest, WhatIsNotTakenLeavesTheSetAndWaitsADay)
{
    struct Case
    {
        const char* name;
        QByteArray body;
        std::optional<QByteArray> signature;
        int status;
    };
    const QByteArray newer = markers(3, "fresh");
    QByteArray oversized = newer;
    oversized.insert(oversized.size() - 2, QByteArray(CallMarkers::maxBytes, ' '));
    const Case cases[] = {
        { "unsigned", newer, QByteArray(), 200 },
        { "a bad signature", newer, FakeSignatures::sign(markers(3, "else")), 200 },
        { "not modified", newer, std::nullopt, 304 },
        { "a server error", newer, std::nullopt, 500 },
        { "oversized", oversized, std::nullopt, 200 },
        { "invalid", markers(3, "has space"), std::nullopt, 200 },
        { "not newer", markers(2, "fresh"), std::nullopt, 200 },
    };
    for (const auto& c : cases) {
        defaults.remove(CallMarkerStore::checkedAtKey);
        auto markerStore = store();
        publish(c.body, c.signature, c.status);
        const int before = feedRequests();
        QCoro::waitFor(markerStore->refresh(day0));
        EXPECT_EQ(feedRequests(), before + 1) << c.name;
        EXPECT_EQ(markerStore->markers(), CallMarkers::builtIn()) << c.name;
        EXPECT_TRUE(cached().isEmpty()) << c.name;

        // Within a day nothing is asked, whatever the outcome; a clock set back neither.
        publish(newer);
        QCoro::waitFor(markerStore->refresh(day0.addSecs(86'399)));
        QCoro::waitFor(markerStore->refresh(day0.addSecs(-3600)));
        EXPECT_EQ(feedRequests(), before + 1) << c.name;
    }
}

TEST_F(CallMarkerStoreTest, OnlyAnHttpsFeedIsAsked)
{
    EXPECT_EQ(CallMarkerStore::feedAddress("https://updates.example.com/linux/feed.json?x=1"),
        QUrl("https://updates.example.com/mac/call-markers.json"));
    EXPECT_EQ(CallMarkerStore::feedAddress("http://updates.example.com/feed.json"), std::nullopt);
    EXPECT_EQ(CallMarkerStore::feedAddress(""), std::nullopt);
}

} // namespace
} // namespace lumavert
