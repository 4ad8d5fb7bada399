#include "core/dictation/StoredDictationSettings.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/SettingsStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class StoredDictationSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { test::freshDefaults(); }

    StoredDictationSettings settings;
};

// Each switch the coordinator reads is the user's stored one, both ways.
TEST_F(StoredDictationSettingsTest, SwitchesFollowTheStoredSettings)
{
    struct Case
    {
        const char* name;
        void (SettingsStore::*set)(bool) const;
        bool (StoredDictationSettings::*read)();
    };
    const Case cases[] = {
        { "double-tap lock", &SettingsStore::setDoubleTapLock,
            &StoredDictationSettings::doubleTapLock },
        { "noise handling", &SettingsStore::setExperimentalNoiseHandling,
            &StoredDictationSettings::noiseHandlingEnabled },
        { "chat language", &SettingsStore::setMatchChatLanguage,
            &StoredDictationSettings::matchChatLanguage },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool on : { true, false, true }) {
            (SettingsStore().*c.set)(on);
            EXPECT_EQ((settings.*c.read)(), on);
        }
    }
    for (const WritingMode mode : kAllWritingModes) {
        SettingsStore().setWritingMode(mode);
        EXPECT_EQ(settings.writingMode(), mode);
    }
}

TEST_F(StoredDictationSettingsTest, DictionaryCountsAndRulesComeFromTheDictionary)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(settings.vocabularyTermCount(now), 0);
    EXPECT_EQ(settings.recentCorrectionCount(), 0);
    EXPECT_TRUE(settings.replacementRules().isEmpty());

    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Lumavert"), QStringLiteral("lumaverd")));
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Qt")));
    EXPECT_EQ(settings.vocabularyTermCount(now), 2);
    EXPECT_EQ(settings.recentCorrectionCount(), 1);
    ASSERT_EQ(settings.replacementRules().size(), 1);
    EXPECT_EQ(settings.replacementRules()[0].right, QStringLiteral("Lumavert"));

    // A finishing request quotes at most ten corrections.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(DictionaryStore::add(
            QStringLiteral("Term%1").arg(i), QStringLiteral("turm%1").arg(QChar(u'a' + i))));
    EXPECT_EQ(settings.recentCorrectionCount(), 10);
}

} // namespace
} // namespace lumavert
