#include "platform/linux/LibsecretSecretStore.h"
#include "core/foundation/KeychainStore.h"
#include "tests/support/DumpableMemory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace lumavert {
namespace {

// Runs against the session's real Secret Service (scripts/desktop-session starts gnome-keyring).
class LibsecretSecretStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus";
        store = std::make_shared<LibsecretSecretStore>();
        // Attributes of this run only, so nothing of another run or of the user matches.
        attributes = {
            { "service", "ai.lumavert.test." + QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { "account", "gemini-api-key" }
        };
    }
    void TearDown() override
    {
        if (store)
            store->remove(attributes);
        SecretStore::install(nullptr);
    }

    std::shared_ptr<LibsecretSecretStore> store;
    SecretStore::Attributes attributes;
};

TEST_F(LibsecretSecretStoreTest, StoreReplacesLookupFindsRemoveKeepsTheNamedItem)
{
    auto none = store->lookup(attributes);
    ASSERT_TRUE(none.has_value()) << none.error().message.toStdString();
    EXPECT_EQ(*none, std::nullopt);

    auto first = store->store(attributes, "test item", "one");
    ASSERT_TRUE(first.has_value()) << first.error().message.toStdString();
    auto second = store->store(attributes, "test item", QByteArray("two\0bytes", 9));
    ASSERT_TRUE(second.has_value()) << second.error().message.toStdString();
    EXPECT_EQ(*second, *first) << "an item with the same attributes is replaced";
    EXPECT_EQ(store->lookup(attributes).value(), QByteArray("two\0bytes", 9));

    // An item with more attributes is not ours and survives.
    auto wider = attributes;
    wider.insert("extra", "1");
    ASSERT_TRUE(store->store(wider, "wider", "other").has_value());

    EXPECT_EQ(store->remove(attributes, *second).value(), 0);
    EXPECT_EQ(store->lookup(attributes).value(), QByteArray("two\0bytes", 9));
    EXPECT_EQ(store->remove(attributes).value(), 1);
    EXPECT_EQ(store->lookup(attributes).value(), std::nullopt);
    EXPECT_EQ(store->lookup(wider).value(), QByteArray("other"));
    EXPECT_EQ(store->remove(wider).value(), 1);
}

TEST_F(LibsecretSecretStoreTest, KeychainStoreSavesReplacesAndDeletes)
{
    SecretStore::install(store);
    const SecretStore::Attributes real { { "service", KeychainStore::service() },
        { "account", "gemini-api-key" } };
    // Whatever key the session's keyring holds is put back afterwards.
    const auto previous = store->lookup(real);
    ASSERT_TRUE(previous.has_value()) << previous.error().message.toStdString();
    store->remove(real);

    ASSERT_TRUE(KeychainStore::save(SecretBytes("first-key")));
    ASSERT_TRUE(KeychainStore::save(SecretBytes("second-key")));
    EXPECT_EQ(KeychainStore::apiKey(), "second-key");
    EXPECT_TRUE(KeychainStore::deleteKey(false));
    EXPECT_EQ(KeychainStore::apiKey(), std::nullopt);
    EXPECT_FALSE(KeychainStore::deleteKey(false));

    if (*previous)
        store->store(real, QString::fromUtf8(KeychainStore::label), (*previous)->view());
}

// Stored and read back through the real keyring, the key is in no memory a core dump would
// hold, while held or after.
TEST_F(LibsecretSecretStoreTest, AKeyReadLeavesNothingInMemoryADumpHolds)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is too large to scan";
#endif
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    char text[39];
    for (char& c : text)
        c = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)];
    const SecretBytes canary(QByteArrayView(text, sizeof text));
    explicit_bzero(text, sizeof text);

    ASSERT_TRUE(store->store(attributes, "test item", canary.view()).has_value());
    {
        auto found = store->lookup(attributes);
        ASSERT_TRUE(found.has_value()) << found.error().message.toStdString();
        ASSERT_TRUE(*found);
        EXPECT_TRUE(**found == canary.view());
        EXPECT_FALSE(test::inDumpableMemory(canary.view()));
    }
    EXPECT_FALSE(test::inDumpableMemory(canary.view()));
}

// A gnome-keyring that has never been unlocked has no default collection. It runs on a bus of its
// own, so the store under test runs in a child process that connects to that bus.
class FreshKeyring
{
public:
    FreshKeyring()
    {
        QDir(m_dir.path()).mkpath("data");
        QDir(m_dir.path()).mkpath("runtime");
        QFile::setPermissions(m_dir.filePath("runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.filePath("bus"));
        m_environment.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        m_environment.insert("XDG_RUNTIME_DIR", m_dir.filePath("runtime"));

        m_bus.start("dbus-daemon",
            { "--session", "--address=unix:path=" + m_dir.filePath("bus"), "--nofork",
                "--nopidfile" });
        if (!waitFor([&] { return QFile::exists(m_dir.filePath("bus")); }))
            return;
        m_keyring.setProcessEnvironment(m_environment);
        m_keyring.start("gnome-keyring-daemon", { "--components=secrets", "--foreground" });
        m_ready = m_keyring.waitForStarted();
        QThread::msleep(500);
    }
    ~FreshKeyring()
    {
        for (QProcess* process : { &m_keyring, &m_bus }) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
        }
    }

    bool isReady() const { return m_ready; }
    QProcessEnvironment environment() const { return m_environment; }
    // gnome-keyring names the collection behind an alias in a file of that name.
    QString aliasTarget(const QString& alias) const
    {
        QFile file(m_dir.filePath("data/keyrings/" + alias));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }

    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    QProcess m_bus;
    QProcess m_keyring;
    bool m_ready = false;
};

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute("xdotool", arguments) == 0;
}

// The desktop's prompt for the new keyring's password: answered, or dismissed.
struct PromptCase
{
    const char* name;
    bool answer;
    bool stored;
};

class LibsecretFreshKeyringTest : public ::testing::TestWithParam<PromptCase>
{
};

TEST_P(LibsecretFreshKeyringTest, StoreCreatesTheDefaultCollectionThroughTheDesktopPrompt)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")
        || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
        || QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty()
        || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs a desktop session with gnome-keyring and xdotool";
    FreshKeyring keyring;
    ASSERT_TRUE(keyring.isReady());
    ASSERT_EQ(keyring.aliasTarget("default"), QString());

    QProcess child;
    QProcessEnvironment environment = keyring.environment();
    environment.insert("LUMAVERT_FRESH_KEYRING_CHILD", GetParam().stored ? "stored" : "refused");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(
        QCoreApplication::applicationFilePath(), { "--gtest_filter=LibsecretFreshKeyringChild.*" });
    ASSERT_TRUE(child.waitForStarted());

    // gcr's prompter grabs the keyboard, so typed keys reach it without a window manager.
    const bool prompted = FreshKeyring::waitFor(
        [] {
            return xdotool({ "search", "--onlyvisible", "--class", "gcr-prompter" });
        },
        20000);
    ASSERT_TRUE(prompted) << "the desktop never asked for the new keyring's password";
    QThread::msleep(300);
    if (GetParam().answer) {
        xdotool({ "type", "--delay", "30", "fresh-password" });
        xdotool({ "key", "Tab" });
        xdotool({ "type", "--delay", "30", "fresh-password" });
        xdotool({ "key", "Return" });
    } else {
        xdotool({ "key", "Escape" });
    }
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << "the child's expectations failed";
    EXPECT_EQ(keyring.aliasTarget("default").isEmpty(), !GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Prompt, LibsecretFreshKeyringTest,
    ::testing::Values(
        PromptCase { "answered", true, true }, PromptCase { "dismissed", false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// Runs only as the child of the test above, on the fresh keyring's bus.
TEST(LibsecretFreshKeyringChild, StoresOnlyWhenTheUserLetsTheCollectionBeMade)
{
    const QString expected = qEnvironmentVariable("LUMAVERT_FRESH_KEYRING_CHILD");
    if (expected.isEmpty())
        GTEST_SKIP() << "run by LibsecretFreshKeyringTest";
    LibsecretSecretStore store;
    const SecretStore::Attributes attributes { { "service", "ai.lumavert.test.fresh" },
        { "account", "gemini-api-key" } };
    auto stored = store.store(attributes, "fresh", "secret");
    if (expected == "stored") {
        ASSERT_TRUE(stored.has_value()) << stored.error().message.toStdString();
        EXPECT_EQ(store.lookup(attributes).value(), QByteArray("secret"));
    } else {
        ASSERT_FALSE(stored.has_value());
        EXPECT_EQ(stored.error().kind, SecretStore::Error::Kind::failed);
        EXPECT_EQ(store.lookup(attributes).value(), std::nullopt);
    }
}

} // namespace
} // namespace lumavert
