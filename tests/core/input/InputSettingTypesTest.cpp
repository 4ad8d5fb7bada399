#include "base/MicMode.h"
#include "base/QuietMusic.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/WritingToolsTrigger.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(InputSettingTypes, RawValuesAreCaseNamesAndRoundTrip)
{
    const QStringList keys { "fn", "rightCommand", "rightOption", "rightControl" };
    ASSERT_EQ(kAllHotkeyKeys.size(), size_t(keys.size()));
    for (size_t i = 0; i < kAllHotkeyKeys.size(); ++i) {
        EXPECT_EQ(rawValue(kAllHotkeyKeys[i]), keys[int(i)]);
        EXPECT_EQ(hotkeyKeyFromRaw(keys[int(i)]), kAllHotkeyKeys[i]);
    }
    const QStringList triggers { "doubleTapRightOption", "doubleTapRightCommand", "shortcutOnly" };
    for (size_t i = 0; i < kAllWritingToolsTriggers.size(); ++i) {
        EXPECT_EQ(rawValue(kAllWritingToolsTriggers[i]), triggers[int(i)]);
        EXPECT_EQ(writingToolsTriggerFromRaw(triggers[int(i)]), kAllWritingToolsTriggers[i]);
    }
    const QStringList quiet { "withSpeakers", "always", "never" };
    for (size_t i = 0; i < kAllQuietMusic.size(); ++i) {
        EXPECT_EQ(rawValue(kAllQuietMusic[i]), quiet[int(i)]);
        EXPECT_EQ(quietMusicFromRaw(quiet[int(i)]), kAllQuietMusic[i]);
    }
}

TEST(InputSettingTypes, OtherTextsGiveNoValue)
{
    for (const QString raw : { "", "Fn", "FN", "rightcontrol", " rightOption", "leftControl" })
        EXPECT_FALSE(hotkeyKeyFromRaw(raw).has_value()) << raw.toStdString();
    for (const QString raw : { "", "ShortcutOnly", "doubleTap" })
        EXPECT_FALSE(writingToolsTriggerFromRaw(raw).has_value()) << raw.toStdString();
    for (const QString raw : { "", "Always", "sometimes" })
        EXPECT_FALSE(quietMusicFromRaw(raw).has_value()) << raw.toStdString();
}

TEST(InputSettingTypes, TriggerMovesOffTheTalkKeyOnly)
{
    using T = WritingToolsTrigger;
    using K = HotkeyKey;
    struct Case
    {
        K talkKey;
        T trigger;
        T expected;
    };
    const Case cases[] = {
        { K::rightOption, T::doubleTapRightOption, T::doubleTapRightCommand },
        { K::rightCommand, T::doubleTapRightCommand, T::doubleTapRightOption },
        { K::rightOption, T::doubleTapRightCommand, T::doubleTapRightCommand },
        { K::rightCommand, T::doubleTapRightOption, T::doubleTapRightOption },
        { K::fn, T::doubleTapRightOption, T::doubleTapRightOption },
        { K::rightControl, T::doubleTapRightCommand, T::doubleTapRightCommand },
        { K::rightOption, T::shortcutOnly, T::shortcutOnly },
        { K::rightCommand, T::shortcutOnly, T::shortcutOnly },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reconciled(c.talkKey, c.trigger), c.expected)
            << rawValue(c.talkKey).toStdString() << " " << rawValue(c.trigger).toStdString();
    }
}

TEST(MicModeCoding, EncodesAsOneMemberObject)
{
    const auto automatic = QJsonDocument::fromJson(MicMode::automatic().encoded()).object();
    EXPECT_EQ(automatic, (QJsonObject { { "automatic", QJsonObject {} } }));

    const auto fixed
        = QJsonDocument::fromJson(MicMode::fixed("usb-1", "Blue Yeti").encoded()).object();
    EXPECT_EQ(fixed,
        (QJsonObject { { "fixed", QJsonObject { { "uid", "usb-1" }, { "name", "Blue Yeti" } } } }));
}

TEST(MicModeCoding, DecodesWhatItEncodesAndStoredForms)
{
    for (const MicMode& mode :
        { MicMode::automatic(), MicMode::fixed("u", "n"), MicMode::fixed("", "") })
        EXPECT_EQ(MicMode::decode(mode.encoded()), mode);
    EXPECT_EQ(
        MicMode::decode(R"({"fixed":{"name":"Mic","uid":"abc"}})"), MicMode::fixed("abc", "Mic"));
    // Extra members inside the payload are ignored, as the standard coder does.
    EXPECT_EQ(MicMode::decode(R"({"automatic":{"x":1}})"), MicMode::automatic());
}

TEST(MicModeCoding, RejectsMalformedData)
{
    const char* bad[] = {
        "",
        "not json",
        "[]",
        "{}",
        R"({"automatic":{},"fixed":{"uid":"a","name":"b"}})",
        R"({"automatic":true})",
        R"({"fixed":{"uid":"a"}})",
        R"({"fixed":{"uid":1,"name":"b"}})",
        R"({"system":{}})",
    };
    for (const char* data : bad)
        EXPECT_FALSE(MicMode::decode(QByteArray(data)).has_value()) << data;
}

} // namespace
} // namespace lumavert
