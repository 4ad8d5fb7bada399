#include "app/updates/Updater.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/FakeHttpsServer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>
#include <sodium.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

struct KeyPair
{
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    KeyPair()
    {
        [[maybe_unused]] static const int ready = sodium_init();
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
            reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
            reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature.toBase64();
    }
};

const QByteArray package = QByteArrayLiteral("!<arch>\nthe package of build 120\n");

class UpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.isListening())
            GTEST_SKIP() << "no https test server (openssl missing?)";
        network.setProxy(QNetworkProxy::NoProxy);
        server.serve(QStringLiteral("lumavert_1.2.0_amd64.deb"), package);
        publishFeed({ item(
            120, server.url(QStringLiteral("lumavert_1.2.0_amd64.deb")), key.sign(package)) });
    }

    QJsonObject item(qint64 build, const QUrl& url, const QByteArray& signature,
        const QString& version = QStringLiteral("1.2.0"))
    {
        return { { "version", version }, { "build", build }, { "url", url.toString() },
            { "signature", QString::fromLatin1(signature) },
            { "notes", QJsonArray { "Faster start.", "<b>Not markup</b> & plain." } } };
    }
    void publishFeed(const QList<QJsonObject>& items, const KeyPair* signer = nullptr)
    {
        QJsonArray array;
        for (const QJsonObject& i : items)
            array.append(i);
        const QByteArray feed = QJsonDocument(QJsonObject { { "items", array } }).toJson();
        server.serve(QStringLiteral("feed.json"), feed);
        server.serve(QStringLiteral("feed.json.sig"), (signer ? *signer : key).sign(feed));
    }

    Updater::Options options()
    {
        Updater::Options o;
        o.feedAddress = server.url(QStringLiteral("feed.json")).toString();
        o.publicKey = QString::fromLatin1(key.publicKey.toBase64());
        o.useBuildConfiguration = false;
        o.currentBuild = 100;
        o.defaults = defaults;
        o.clock = &clock;
        o.network = &network;
        o.ssl = server.clientConfiguration();
        o.downloadFolder = folder.filePath(QStringLiteral("updates"));
        o.install = [this](const QString& path) {
            installed << path;
            return installerTakes;
        };
        o.checkAtStart = false;
        return o;
    }
    std::unique_ptr<Updater> started(Updater::Options o)
    {
        auto updater = std::make_unique<Updater>(std::move(o));
        updater->start();
        return updater;
    }
    tl::expected<Updater::CheckOutcome, Updater::CheckError> check(Updater& updater)
    {
        return QCoro::waitFor(updater.checkForUpdates(true));
    }
    QStringList kept() const
    {
        return QDir(folder.filePath(QStringLiteral("updates"))).entryList(QDir::Files);
    }

    test::FakeHttpsServer server;
    KeyPair key;
    QNetworkAccessManager network;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    FakeClock clock;
    QTemporaryDir folder;
    QStringList installed;
    bool installerTakes = true;
};

TEST_F(UpdaterTest, AVerifiedNewerBuildIsDownloadedAndHeld)
{
    auto updater = started(options());
    EXPECT_EQ(check(*updater), Updater::CheckOutcome::held);
    ASSERT_TRUE(updater->ready());
    EXPECT_EQ(updater->ready()->version, QStringLiteral("1.2.0"));
    EXPECT_EQ(updater->ready()->build, 120);
    EXPECT_EQ(
        updater->ready()->notes, QStringLiteral("Faster start.\n\n<b>Not markup</b> & plain."));
    EXPECT_EQ(Updater::loadPendingUpdate(*defaults), updater->ready());

    ASSERT_EQ(kept(), QStringList { QStringLiteral("lumavert_1.2.0_amd64.deb") });
    const QString path = folder.filePath(QStringLiteral("updates/lumavert_1.2.0_amd64.deb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), package);
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("updates"))).permissions()
            & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
        QFile::Permissions {});
}

TEST_F(UpdaterTest, AnythingNotSignedByTheBuiltInKeyIsRefusedBeforeItIsKept)
{
    const KeyPair stranger;
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        Updater::CheckError error;
        bool downloads;
    };
    const Case cases[] = {
        { "feed signed by another key",
            [&] {
                publishFeed(
                    { item(120, server.url("lumavert_1.2.0_amd64.deb"), key.sign(package)) },
                    &stranger);
            },
            Updater::CheckError::feedSignature, false },
        { "feed changed after signing",
            [&] {
                publishFeed(
                    { item(120, server.url("lumavert_1.2.0_amd64.deb"), key.sign(package)) });
                server.serve("feed.json.sig", key.sign("{\"items\":[]}"));
            },
            Updater::CheckError::feedSignature, false },
        { "feed signature is not base64 of 64 bytes",
            [&] { server.serve("feed.json.sig", "c2lnbmF0dXJl"); },
            Updater::CheckError::feedSignature, false },
        { "no feed signature", [&] { server.remove("feed.json.sig"); },
            Updater::CheckError::network, false },
        { "download signed by another key",
            [&] {
                publishFeed(
                    { item(120, server.url("lumavert_1.2.0_amd64.deb"), stranger.sign(package)) });
            },
            Updater::CheckError::downloadSignature, true },
        { "download changed after signing",
            [&] {
                publishFeed(
                    { item(120, server.url("lumavert_1.2.0_amd64.deb"), key.sign(package + "x")) });
            },
            Updater::CheckError::downloadSignature, true },
        { "download over http",
            [&] {
                QUrl plain = server.url("lumavert_1.2.0_amd64.deb");
                plain.setScheme("http");
                publishFeed({ item(120, plain, key.sign(package)) });
            },
            Updater::CheckError::insecureDownload, false },
    };
    for (const Case& c : cases) {
        SetUp();
        c.arrange();
        const qsizetype before = server.requests().count("lumavert_1.2.0_amd64.deb");
        auto updater = started(options());
        EXPECT_EQ(check(*updater), tl::make_unexpected(c.error)) << c.what;
        EXPECT_FALSE(updater->ready()) << c.what;
        EXPECT_TRUE(kept().isEmpty()) << c.what;
        EXPECT_EQ(Updater::loadPendingUpdate(*defaults), std::nullopt) << c.what;
        EXPECT_EQ(server.requests().count("lumavert_1.2.0_amd64.deb") > before, c.downloads)
            << c.what;
    }
}

TEST_F(UpdaterTest, OnlyANewerBuildIsEverOffered)
{
    struct Case
    {
        const char* what;
        QList<QJsonObject> items;
        std::optional<qint64> held;
    };
    const QUrl url = server.url(QStringLiteral("lumavert_1.2.0_amd64.deb"));
    const QByteArray signature = key.sign(package);
    QJsonObject decimal = item(0, url, signature);
    decimal[QStringLiteral("build")] = 130.5;
    QJsonObject text = item(0, url, signature);
    text[QStringLiteral("build")] = QStringLiteral("140");
    const Case cases[] = {
        { "the running build", { item(100, url, signature) }, std::nullopt },
        { "an older build", { item(99, url, signature, QStringLiteral("9.9.9")) }, std::nullopt },
        { "a build that is no whole number", { decimal, text }, std::nullopt },
        { "the newest of several",
            { item(101, url, signature), item(120, url, signature), item(110, url, signature) },
            120 },
        { "no items", {}, std::nullopt },
    };
    for (const Case& c : cases) {
        publishFeed(c.items);
        auto updater = started(options());
        const auto outcome = check(*updater);
        ASSERT_TRUE(outcome) << c.what;
        EXPECT_EQ(*outcome, c.held ? Updater::CheckOutcome::held : Updater::CheckOutcome::upToDate)
            << c.what;
        EXPECT_EQ(updater->ready() ? std::optional(updater->ready()->build) : std::nullopt, c.held)
            << c.what;
    }
}

TEST_F(UpdaterTest, UpdatesStayOffWithoutAnHttpsFeedAndAKey)
{
    struct Case
    {
        std::optional<QString> feed;
        std::optional<QString> key;
    };
    const QString goodKey = QString::fromLatin1(key.publicKey.toBase64());
    const Case cases[] = {
        { std::nullopt, goodKey },
        { QStringLiteral("http://updates.example/feed.json"), goodKey },
        { QStringLiteral("https:///feed.json"), goodKey },
        { QStringLiteral("ftp://updates.example/feed.json"), goodKey },
        { QStringLiteral("https://updates.example/feed.json"), std::nullopt },
        { QStringLiteral("https://updates.example/feed.json"), QStringLiteral("  ") },
        { QStringLiteral("https://updates.example/feed.json"), QStringLiteral("bm90IGEga2V5") },
    };
    for (const Case& c : cases) {
        Updater::Options o = options();
        o.feedAddress = c.feed;
        o.publicKey = c.key;
        int launches = 0;
        Updater updater(o);
        QObject::connect(&updater, &Updater::started, [&] { ++launches; });
        updater.start();
        EXPECT_FALSE(updater.isStarted()) << c.feed.value_or("-").toStdString();
        EXPECT_EQ(launches, 0);
        EXPECT_EQ(QCoro::waitFor(updater.checkForUpdates(true)),
            tl::make_unexpected(Updater::CheckError::notStarted));
    }
    // Spaces around an https address are fine, and a second start changes nothing.
    Updater::Options o = options();
    o.feedAddress = QStringLiteral("  ") + *o.feedAddress + QStringLiteral(" ");
    int launches = 0;
    Updater updater(o);
    QObject::connect(&updater, &Updater::started, [&] { ++launches; });
    updater.start();
    updater.start();
    EXPECT_TRUE(updater.isStarted());
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(check(updater), Updater::CheckOutcome::held);
}

TEST_F(UpdaterTest, InstallNowWaitsForAQuietMomentAndInstallsOnce)
{
    auto updater = started(options());
    ASSERT_EQ(check(*updater), Updater::CheckOutcome::held);
    UpdatePrompt::Activity activity;
    activity.dictating = true;
    updater->setActivitySource([&] { return activity; });

    for (int i = 0; i < 3; ++i)
        updater->installReady();
    clock.advance(2s);
    EXPECT_TRUE(installed.isEmpty());

    // The dictation ends and its text lands; the install waits 3 s after the landing.
    activity.dictating = false;
    activity.lastLanding = clock.now();
    clock.advance(2500ms);
    EXPECT_TRUE(installed.isEmpty());
    clock.advance(500ms);
    EXPECT_EQ(installed.size(), 1);
    EXPECT_TRUE(installed.value(0).endsWith(QStringLiteral("/lumavert_1.2.0_amd64.deb")));

    // Pressed again: no second install, and no new download of the same build to install.
    const qsizetype requests = server.requests().size();
    updater->installReady();
    updater->installReady();
    clock.advance(5s);
    EXPECT_EQ(installed.size(), 1);
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_EQ(check(*updater), Updater::CheckOutcome::upToDate);
    EXPECT_EQ(updater->installsRun(), 1);
}

TEST_F(UpdaterTest, AnUpdateTheInstallerRefusedStaysHeldAndIsHandedOverAgain)
{
    auto updater = started(options());
    ASSERT_EQ(check(*updater), Updater::CheckOutcome::held);
    int failures = 0;
    QObject::connect(updater.get(), &Updater::installFailed, [&] { ++failures; });
    installerTakes = false;
    updater->installReady();
    clock.advance(1s);
    ASSERT_EQ(installed.size(), 1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(updater->installsRun(), 0);
    // The package, the held update and its record are kept, and no check counts it as installed.
    EXPECT_EQ(kept(), QStringList { QStringLiteral("lumavert_1.2.0_amd64.deb") });
    EXPECT_EQ(updater->ready()->build, 120);
    EXPECT_EQ(Updater::loadPendingUpdate(*defaults), updater->ready());
    EXPECT_EQ(check(*updater), Updater::CheckOutcome::held);

    installerTakes = true;
    updater->installReady();
    clock.advance(1s);
    EXPECT_EQ(installed.size(), 2);
    EXPECT_EQ(installed.value(1), installed.value(0));
    EXPECT_EQ(updater->installsRun(), 1);
    EXPECT_EQ(failures, 1);
}

TEST_F(UpdaterTest, ANewerUpdateArrivingDuringTheWaitInstallsNothing)
{
    auto updater = started(options());
    ASSERT_EQ(check(*updater), Updater::CheckOutcome::held);
    UpdatePrompt::Activity activity;
    activity.panelOpen = true;
    updater->setActivitySource([&] { return activity; });
    updater->installReady();

    const QByteArray newer = package + "and build 130";
    server.serve(QStringLiteral("lumavert_1.3.0_amd64.deb"), newer);
    publishFeed({ item(130, server.url(QStringLiteral("lumavert_1.3.0_amd64.deb")), key.sign(newer),
        QStringLiteral("1.3.0")) });
    ASSERT_EQ(check(*updater), Updater::CheckOutcome::held);
    EXPECT_EQ(updater->ready()->build, 130);

    activity.panelOpen = false;
    clock.advance(1s);
    EXPECT_TRUE(installed.isEmpty());
    // Asked again, the newer one installs.
    updater->installReady();
    clock.advance(1s);
    EXPECT_EQ(installed.size(), 1);
    EXPECT_TRUE(installed.value(0).endsWith(QStringLiteral("/lumavert_1.3.0_amd64.deb")));
}

TEST_F(UpdaterTest, InstallNowWithNothingReadyChecksInstead)
{
    auto updater = started(options());
    updater->installReady();
    EXPECT_TRUE(test::spinUntil([&] { return updater->ready().has_value(); }));
    EXPECT_TRUE(installed.isEmpty());
}

TEST(UpdaterPendingRecord, ReadsOnlyAWellFormedRecord)
{
    InMemoryUserDefaults defaults;
    Updater::savePendingUpdate(defaults, Updater::Ready { "1.2.0", 120, std::nullopt });
    EXPECT_EQ(defaults.dictionary(Updater::pendingKey)->value("notes"), QString());
    EXPECT_EQ(
        Updater::loadPendingUpdate(defaults), (Updater::Ready { "1.2.0", 120, std::nullopt }));
    Updater::savePendingUpdate(defaults, Updater::Ready { "1.2.0", 120, "Notes" });
    EXPECT_EQ(Updater::loadPendingUpdate(defaults)->notes, QStringLiteral("Notes"));

    const QVariantMap malformed[] = {
        { { "version", 12 }, { "build", qint64(120) } },
        { { "version", "1.2.0" }, { "build", "120" } },
        { { "version", "1.2.0" }, { "build", 120.5 } },
        { { "build", qint64(120) } },
    };
    for (const QVariantMap& record : malformed) {
        defaults.set(Updater::pendingKey, record);
        EXPECT_EQ(Updater::loadPendingUpdate(defaults), std::nullopt);
    }
    Updater::savePendingUpdate(defaults, std::nullopt);
    EXPECT_FALSE(defaults.contains(Updater::pendingKey));
}

} // namespace
} // namespace lumavert
