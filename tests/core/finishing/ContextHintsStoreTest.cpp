#include "core/finishing/ContextHintsStore.h"

#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

class ContextHintsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* key :
            { "contextHintsEnabled", "windowHintsEnabled", "contextHintsBlocked" })
            UserDefaults::standard()->remove(QString::fromLatin1(key));
        m_observer
            = NotificationCenter::defaultCenter().observe(SettingsStore::settingChangedName(),
                [this](const QVariant& object) { posted.append(object.toString()); });
    }
    void TearDown() override { NotificationCenter::defaultCenter().remove(m_observer); }

    QStringList posted;

private:
    NotificationCenter::ObserverId m_observer {};
};

} // namespace

TEST_F(ContextHintsStoreTest, EnabledFallsBackToTheOldKeyThenOn)
{
    EXPECT_TRUE(ContextHintsStore::enabled());
    UserDefaults::standard()->set(QStringLiteral("windowHintsEnabled"), false);
    EXPECT_FALSE(ContextHintsStore::enabled());
    UserDefaults::standard()->set(QStringLiteral("contextHintsEnabled"), QStringLiteral("yes"));
    EXPECT_FALSE(ContextHintsStore::enabled()) << "a value of another type is ignored";

    ContextHintsStore::setEnabled(true);
    EXPECT_TRUE(ContextHintsStore::enabled());
    EXPECT_EQ(UserDefaults::standard()->boolean(QStringLiteral("windowHintsEnabled")), false)
        << "the old key is only read";
    EXPECT_EQ(posted, QStringList { QStringLiteral("contextHintsEnabled") });
}

TEST_F(ContextHintsStoreTest, BlockIgnoresCaseAndUnblockRemovesEverySpelling)
{
    ContextHintsStore::block(QStringLiteral("anna"));
    ContextHintsStore::block(QStringLiteral("Figma"));
    posted.clear();
    ContextHintsStore::block(QStringLiteral("Anna"));
    EXPECT_EQ(ContextHintsStore::blocked(),
        (QStringList { QStringLiteral("anna"), QStringLiteral("Figma") }));
    EXPECT_TRUE(posted.isEmpty()) << "an existing term is neither written nor announced";

    UserDefaults::standard()->set(QStringLiteral("contextHintsBlocked"),
        QStringList { QStringLiteral("Anna"), QStringLiteral("Figma"), QStringLiteral("anna") });
    ContextHintsStore::unblock(QStringLiteral("ANNA"));
    EXPECT_EQ(ContextHintsStore::blocked(), QStringList { QStringLiteral("Figma") });
    ContextHintsStore::unblock(QStringLiteral("nothing"));
    EXPECT_EQ(posted,
        (QStringList {
            QStringLiteral("contextHintsBlocked"), QStringLiteral("contextHintsBlocked") }))
        << "unblock announces even when nothing was removed";
}

TEST_F(ContextHintsStoreTest, NonTextBlockedListReadsAsEmpty)
{
    UserDefaults::standard()->set(
        QStringLiteral("contextHintsBlocked"), QVariantList { QStringLiteral("Anna"), qint64(3) });
    EXPECT_TRUE(ContextHintsStore::blocked().isEmpty());
}
