#include "core/foundation/KeychainStore.h"
#include "base/SecretMemory.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/support/LogLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lumavert {
namespace {

using Attributes = SecretStore::Attributes;

// A key that exists only while a lookup hands it out: the test never holds a copy of its own,
// so any copy found in memory afterwards is one the read left behind.
constexpr int kKeyLength = 39;
char keyCharacter(int index)
{
    static const char alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    return alphabet[(index * 37 + 11) % 64];
}

class MakingSecretStore : public SecretStore
{
public:
    tl::expected<std::optional<SecretBytes>, Error> lookup(const Attributes&) override
    {
        char key[kKeyLength];
        for (int i = 0; i < kKeyLength; ++i)
            key[i] = keyCharacter(i);
        SecretBytes secret(QByteArrayView(key, kKeyLength));
        explicit_bzero(key, sizeof key);
        return std::optional<SecretBytes> { std::move(secret) };
    }
    tl::expected<QString, Error> store(const Attributes&, const QString&, QByteArrayView) override
    {
        return QString();
    }
    tl::expected<int, Error> remove(const Attributes&, const QString&) override { return 0; }
};

bool keyAt(const char* at, const char* end, int width)
{
    if (end - at < qsizetype(kKeyLength) * width)
        return false;
    for (int i = 0; i < kKeyLength; ++i) {
        if (at[i * width] != keyCharacter(i))
            return false;
        if (width == 2 && at[i * width + 1] != 0)
            return false;
    }
    return true;
}

// Copies of the key, as UTF-8 or UTF-16, in the process's writable memory; with `dumpedOnly`,
// only in what a core dump would hold (mappings without the "dd" flag). Nothing here allocates
// on the heap, or the scan would reuse and overwrite the very memory a careless read gave back.
int copiesOfTheKeyInMemory(bool dumpedOnly = false)
{
    constexpr std::size_t chunk = 1 << 20;
    constexpr std::size_t mapsSize = 8 << 20;
    auto* buffer = static_cast<char*>(mmap(
        nullptr, chunk + mapsSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (buffer == MAP_FAILED)
        return -1;
    char* maps = buffer + chunk;
    std::size_t mapsLength = 0;
    if (const int fd = open("/proc/self/smaps", O_RDONLY); fd >= 0) {
        for (ssize_t got = 0; (got = read(fd, maps + mapsLength, mapsSize - 1 - mapsLength)) > 0;)
            mapsLength += std::size_t(got);
        close(fd);
    }
    maps[mapsLength] = '\0';
    const int memory = open("/proc/self/mem", O_RDONLY);
    int found = 0;
    quint64 begin = 0;
    quint64 end = 0;
    bool writable = false;
    for (char* line = maps; memory >= 0 && *line;) {
        char* next = std::strchr(line, '\n');
        if (next)
            *next = '\0';
        // A mapping's first line names it; its flags come last, and decide whether it is read.
        const bool flags = std::strncmp(line, "VmFlags:", 8) == 0;
        char* rest = nullptr;
        const quint64 from = std::strtoull(line, &rest, 16);
        if (!flags && rest != line && *rest == '-') {
            const quint64 to = std::strtoull(rest + 1, &rest, 16);
            if (*rest == ' ') {
                begin = from;
                end = to;
                writable = rest[1] == 'r' && rest[2] == 'w';
            }
        }
        const bool undumped = flags && std::strstr(line, " dd");
        if (flags && writable && !(dumpedOnly && undumped) && begin != quint64(quintptr(buffer))) {
            for (quint64 at = begin; at < end; at += chunk - 2 * kKeyLength) {
                const ssize_t got
                    = pread(memory, buffer, std::min<quint64>(chunk, end - at), off_t(at));
                if (got <= 0)
                    break;
                const char* last = buffer + got;
                const bool lastPiece = at + quint64(got) >= end;
                const char* stop = lastPiece ? last : last - 2 * kKeyLength;
                for (const char* p = buffer; p < stop; ++p)
                    found += int(keyAt(p, last, 1)) + int(keyAt(p, last, 2));
                if (lastPiece)
                    break;
            }
        }
        if (!next)
            break;
        line = next + 1;
    }
    if (memory >= 0)
        close(memory);
    munmap(buffer, chunk + mapsSize);
    return found;
}

class KeychainStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        secrets = std::make_shared<FakeSecretStore>();
        SecretStore::install(secrets);
        m_observer
            = NotificationCenter::defaultCenter().observe(SettingsStore::settingChangedName(),
                [this](const QVariant& object) { posted.append(object.toString()); });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().remove(m_observer);
        SecretStore::install(nullptr);
    }

    static Attributes ours()
    {
        return { { "service", "ai.lumavert.mac" }, { "account", "gemini-api-key" } };
    }
    QList<QByteArray> storedSecrets() const
    {
        QList<QByteArray> out;
        for (const auto& item : secrets->items()) {
            if (item.attributes == ours())
                out.append(item.secret);
        }
        return out;
    }

    std::shared_ptr<FakeSecretStore> secrets;
    QStringList posted;

private:
    NotificationCenter::ObserverId m_observer = 0;
};

TEST(KeychainStoreMemoryTest, ReadingTheKeyLeavesNoCopyBehind)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is too large to scan";
#endif
    SecretStore::install(std::make_shared<MakingSecretStore>());
    auto key = KeychainStore::apiKey();
    SecretStore::install(nullptr);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->size(), kKeyLength);
    EXPECT_GE(copiesOfTheKeyInMemory(), 1) << "the scan must see the key the caller holds";
    // A core handler that ignores the size limit still finds nothing of it.
    EXPECT_EQ(copiesOfTheKeyInMemory(true), 0);
    {
        // The search is shown to see a copy in ordinary memory.
        QByteArray copy = key->toByteArray();
        EXPECT_GE(copiesOfTheKeyInMemory(true), 1);
        SecretMemory::wipe(copy);
    }
    key.reset();
    EXPECT_EQ(copiesOfTheKeyInMemory(), 0);
}

TEST_F(KeychainStoreTest, ReleaseBuildUsesItsOwnService)
{
    EXPECT_EQ(KeychainStore::service(), "ai.lumavert.mac");
    // A development build's item is another item.
    secrets->addItem(
        "login", { { "service", "ai.lumavert.mac.dev" }, { "account", "gemini-api-key" } }, "dev");
    EXPECT_EQ(KeychainStore::apiKey(), std::nullopt);
}

TEST_F(KeychainStoreTest, SaveStoresTheKeyUnchangedAndAnnouncesIt)
{
    ASSERT_TRUE(KeychainStore::save(SecretBytes(" AIza-key \n")));
    EXPECT_EQ(KeychainStore::apiKey(), " AIza-key \n");
    EXPECT_EQ(posted, QStringList { "apiKey" });
    ASSERT_EQ(secrets->items().size(), 1);
    const auto item = secrets->items().front();
    EXPECT_EQ(item.attributes, ours());
    EXPECT_EQ(item.label, QString::fromUtf8("Lumavert — Gemini API key"));
    EXPECT_EQ(item.collection, "login");

    ASSERT_TRUE(KeychainStore::save(SecretBytes("")));
    EXPECT_EQ(KeychainStore::apiKey(), "");
}

TEST_F(KeychainStoreTest, SavingAgainLeavesExactlyOneItem)
{
    secrets->addItem("session", ours(), "stale copy");
    secrets->addItem("login", ours(), "old");
    ASSERT_TRUE(KeychainStore::save(SecretBytes("first")));
    ASSERT_TRUE(KeychainStore::save(SecretBytes("second")));
    EXPECT_EQ(storedSecrets(), QList<QByteArray> { "second" });
    EXPECT_EQ(KeychainStore::apiKey(), "second");
    EXPECT_EQ(posted, (QStringList { "apiKey", "apiKey" }));
}

TEST_F(KeychainStoreTest, FailedSaveKeepsTheOldKey)
{
    ASSERT_TRUE(KeychainStore::save(SecretBytes("old")));
    posted.clear();
    for (auto kind : { SecretStore::Error::Kind::failed, SecretStore::Error::Kind::unavailable }) {
        secrets->failStoresWith(SecretStore::Error { kind, "refused" });
        EXPECT_FALSE(KeychainStore::save(SecretBytes("new")));
        secrets->failStoresWith(std::nullopt);
        EXPECT_EQ(KeychainStore::apiKey(), "old");
    }
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(KeychainStoreTest, LoadPrefersTheDefaultCollection)
{
    secrets->addItem("session", ours(), "other");
    EXPECT_EQ(KeychainStore::apiKey(), "other");
    secrets->addItem("login", ours(), "main");
    EXPECT_EQ(KeychainStore::apiKey(), "main");
}

TEST_F(KeychainStoreTest, KeyThatIsNotUtf8ReadsAsNone)
{
    secrets->addItem("login", ours(), QByteArray("\xff\xfe key", 6));
    EXPECT_EQ(KeychainStore::apiKey(), std::nullopt);
}

TEST_F(KeychainStoreTest, DeleteAnswersWhetherSomethingWentAndNotifiesOnlyThen)
{
    EXPECT_FALSE(KeychainStore::deleteKey(true));
    EXPECT_TRUE(posted.isEmpty());

    secrets->addItem("login", ours(), "a");
    secrets->addItem("session", ours(), "b");
    EXPECT_TRUE(KeychainStore::deleteKey(false));
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_TRUE(storedSecrets().isEmpty());

    secrets->addItem("login", ours(), "a");
    EXPECT_TRUE(KeychainStore::deleteKey(true));
    EXPECT_EQ(posted, QStringList { "apiKey" });
    EXPECT_EQ(KeychainStore::apiKey(), std::nullopt);
}

TEST_F(KeychainStoreTest, NoKeyringMeansNoKeyAndNothingStoredElsewhere)
{
    secrets->failWith(SecretStore::Error { SecretStore::Error::Kind::unavailable, "no bus" });
    EXPECT_EQ(KeychainStore::apiKey(), std::nullopt);
    EXPECT_FALSE(KeychainStore::save(SecretBytes("key")));
    EXPECT_FALSE(KeychainStore::deleteKey(true));
    EXPECT_TRUE(posted.isEmpty());

    // The process's keyring before start-up installs one answers nothing and stores nothing.
    SecretStore::install(nullptr);
    EXPECT_FALSE(KeychainStore::save(SecretBytes("key")));
    EXPECT_EQ(KeychainStore::apiKey(), std::nullopt);
}

TEST_F(KeychainStoreTest, MissingKeyringIsLoggedOncePerOutage)
{
    auto unavailableLines = [](const test::LogLines& log) {
        return log.lines().filter("keyring unavailable").size();
    };
    KeychainStore::apiKey(); // whatever an earlier test left, the keyring answers now
    test::LogLines log;
    secrets->failWith(SecretStore::Error { SecretStore::Error::Kind::unavailable, "no bus" });
    for (int read = 0; read < 5; ++read)
        EXPECT_EQ(KeychainStore::apiKey(), std::nullopt);
    EXPECT_EQ(unavailableLines(log), 1);

    // Once it answered again, the next outage is news.
    secrets->failWith(std::nullopt);
    KeychainStore::apiKey();
    secrets->failWith(SecretStore::Error { SecretStore::Error::Kind::unavailable, "gone" });
    KeychainStore::apiKey();
    KeychainStore::apiKey();
    EXPECT_EQ(unavailableLines(log), 2);
}

class DevKeyFileTest : public KeychainStoreTest
{
protected:
    void SetUp() override
    {
        KeychainStoreTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("apikey.dev");
    }
    void write(const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(DevKeyFileTest, KeyIsTrimmedStoredAndTheFileRemoved)
{
    write("AIza-dev-key\n");
    KeychainStore::migrateDevKeyFile(path);
    EXPECT_EQ(KeychainStore::apiKey(), "AIza-dev-key");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(posted, QStringList { "apiKey" });
    // Once the file is gone nothing happens.
    KeychainStore::migrateDevKeyFile(path);
    EXPECT_EQ(posted, QStringList { "apiKey" });
}

TEST_F(DevKeyFileTest, FileStaysWhenThereIsNothingToStoreOrStoringFails)
{
    struct Case
    {
        QByteArray contents;
        bool failStore;
    };
    const Case cases[] = {
        { " \n\t\n", false },
        { QByteArray("\xc3\x28key", 5), false },
        { "AIza-dev-key\n", true },
    };
    for (const Case& c : cases) {
        write(c.contents);
        if (c.failStore)
            secrets->failStoresWith(
                SecretStore::Error { SecretStore::Error::Kind::unavailable, "no bus" });
        KeychainStore::migrateDevKeyFile(path);
        secrets->failStoresWith(std::nullopt);
        EXPECT_TRUE(QFile::exists(path)) << c.contents.toStdString();
        EXPECT_TRUE(secrets->items().isEmpty());
    }
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(DevKeyFileTest, DefaultFileIsUnderTheHomeFolder)
{
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toUtf8());
    EXPECT_EQ(KeychainStore::devKeyFilePath(), dir.path() + "/.config/lumavert/apikey.dev");
    QDir().mkpath(dir.path() + "/.config/lumavert");
    path = KeychainStore::devKeyFilePath();
    write("home-key");
    KeychainStore::migrateDevKeyFile();
    qputenv("HOME", oldHome);
    EXPECT_EQ(KeychainStore::apiKey(), "home-key");
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace lumavert
