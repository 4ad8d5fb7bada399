#include "core/meetings/CallMarkers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace lumavert {
namespace {

QByteArray document(const std::function<void(QJsonObject&)>& change = {})
{
    QJsonObject object = CallMarkers::builtIn().toJson();
    object["version"] = 3;
    if (change)
        change(object);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Changes one member of one application's object.
std::function<void(QJsonObject&)> set(const char* app, const char* key, QJsonValue value)
{
    return [=](QJsonObject& object) {
        QJsonObject inner = object[app].toObject();
        if (value.isUndefined())
            inner.remove(key);
        else
            inner[key] = value;
        object[app] = inner;
    };
}

QJsonArray repeated(const QString& entry, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(entry);
    return list;
}

TEST(CallMarkersTest, BuiltInSetRoundTrips)
{
    const auto& markers = CallMarkers::builtIn();
    EXPECT_EQ(markers.version, 2);
    EXPECT_EQ(markers.zoom.speakingSuffix, (QStringList { ", Speaking", ", speaking" }));
    const auto read
        = CallMarkers::validated(QJsonDocument(markers.toJson()).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, markers);
}

TEST(CallMarkersTest, ValidationIsAllOrNothing)
{
    struct Case
    {
        const char* name;
        QByteArray document;
        bool valid;
    };
    const Case cases[] = {
        { "the built-in values as version 3", document(), true },
        { "no captionsUnavailable",
            document(set("meet", "captionsUnavailable", QJsonValue::Undefined)), true },
        { "12 tokens", document(set("meet", "tile", repeated("a", 12))), true },
        { "13 tokens", document(set("meet", "tile", repeated("a", 13))), false },
        { "80-character token", document(set("zoom", "webTile", repeated(QString(80, 'a'), 1))),
            true },
        { "81-character token", document(set("zoom", "webTile", repeated(QString(81, 'a'), 1))),
            false },
        { "token with a space", document(set("slack", "tile", repeated("a b", 1))), false },
        { "token with a slash", document(set("slack", "tile", repeated("a/b", 1))), false },
        { "token with a non-ASCII letter", document(set("slack", "tile", repeated("é", 1))),
            false },
        { "empty captionsOnIcon", document(set("meet", "captionsOnIcon", "")), false },
        { "40-character text", document(set("teams", "tileLabel", repeated(QString(40, 'x'), 1))),
            true },
        { "41-character text", document(set("teams", "tileLabel", repeated(QString(41, 'x'), 1))),
            false },
        { "40 characters of emoji",
            document(
                set("teams", "tileLabel", repeated(QString::fromUtf8("👍🏽").repeated(40), 1))),
            true },
        { "empty text", document(set("zoom", "mutedWords", repeated("", 1))), false },
        { "text with a line break", document(set("zoom", "mutedWords", repeated("a\nb", 1))),
            false },
        { "text with a paragraph break",
            document(set("zoom", "mutedWords", repeated(QString::fromUtf8("a\u2029b"), 1))),
            false },
        { "13 texts", document(set("meet", "captionsUnavailable", repeated("x", 13))), false },
        { "extra keys", document([](QJsonObject& o) {
             o["future"] = 1;
             set("teams", "future", "x")(o);
         }),
            true },
        { "a missing list", document(set("slack", "speaking", QJsonValue::Undefined)), false },
        { "a null list", document(set("zoom", "webCaption", QJsonValue::Null)), false },
        { "a number in a list", document(set("meet", "muted", QJsonArray { 1 })), false },
        { "no version", document([](QJsonObject& o) { o.remove("version"); }), false },
        { "a fractional version", document([](QJsonObject& o) { o["version"] = 3.5; }), false },
        { "no teams", document([](QJsonObject& o) { o.remove("teams"); }), false },
        { "not JSON", "{", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallMarkers::validated(c.document).has_value(), c.valid) << c.name;
}

TEST(CallMarkersTest, SizeLimitIsCheckedBeforeReading)
{
    QByteArray valid = document();
    QByteArray padded = valid;
    padded.insert(padded.size() - 1, QByteArray(CallMarkers::maxBytes - 1 - valid.size(), ' '));
    ASSERT_EQ(padded.size(), CallMarkers::maxBytes - 1);
    EXPECT_TRUE(CallMarkers::validated(padded));
    padded.insert(padded.size() - 1, ' ');
    EXPECT_FALSE(CallMarkers::validated(padded));
}

} // namespace
} // namespace lumavert
