#include "base/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumavert;

TEST(Json, RequiredAndOptionalReadsTellAbsentFromWrongType)
{
    const QJsonObject o { { "s", "x" }, { "n", 2.5 }, { "i", 3 }, { "b", false },
        { "null", QJsonValue() }, { "list", QJsonArray { "a", 1 } } };
    EXPECT_EQ(Json::requiredString(o, "s").value(), "x");
    EXPECT_EQ(Json::requiredString(o, "missing").error().message, "missing");
    EXPECT_EQ(Json::requiredString(o, "null").error().message, "missing");
    EXPECT_EQ(Json::requiredString(o, "n").error().message, "wrong type");
    EXPECT_FALSE(Json::requiredInt(o, "n"));
    EXPECT_EQ(Json::requiredInt(o, "i").value(), 3);
    EXPECT_EQ(Json::optionalBool(o, "b"), false);
    EXPECT_FALSE(Json::optionalBool(o, "s"));
    EXPECT_FALSE(Json::optionalStringList(o, "list")); // one element is not a text
}

TEST(Json, StrictEnumRejectsUnknownValues)
{
    enum class Color { red, blue };
    const std::function<std::optional<Color>(const QString&)> parse
        = [](const QString& s) -> std::optional<Color> {
        if (s == "red")
            return Color::red;
        if (s == "blue")
            return Color::blue;
        return std::nullopt;
    };
    EXPECT_EQ(
        Json::strictEnum<Color>(QJsonObject { { "c", "blue" } }, "c", parse).value(), Color::blue);
    EXPECT_FALSE(Json::strictEnum<Color>(QJsonObject { { "c", "Blue" } }, "c", parse));
    EXPECT_FALSE(Json::strictEnum<Color>(QJsonObject {}, "c", parse));
    EXPECT_EQ(Json::optionalStrictEnum<Color>(QJsonObject {}, "c", parse).value(), std::nullopt);
    EXPECT_FALSE(Json::optionalStrictEnum<Color>(QJsonObject { { "c", "green" } }, "c", parse));
}

TEST(Json, WritersNeverWriteNullOrNonFiniteNumbers)
{
    QJsonObject o;
    Json::put(o, "absent", std::optional<QString> {});
    Json::put(o, "floor", std::optional<double> { -std::numeric_limits<double>::infinity() });
    Json::put(o, "nan", std::optional<double> { std::nan("") });
    Json::put(o, "level", std::optional<double> { -42.5 });
    EXPECT_EQ(o.keys(), QStringList({ "level" }));
    EXPECT_EQ(o.value("level").toDouble(), -42.5);
}

TEST(Json, DatesAreUtcWithWholeSeconds)
{
    const QDateTime t(QDate(2026, 3, 2), QTime(10, 30, 5, 750), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(Json::isoSeconds(t), "2026-03-02T09:30:05Z");
    EXPECT_EQ(Json::parseIso("2026-03-02T09:30:05Z")->toMSecsSinceEpoch(),
        QDateTime(QDate(2026, 3, 2), QTime(9, 30, 5), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_TRUE(Json::parseIso("2026-03-02T09:30:05.250Z").has_value());
    EXPECT_FALSE(Json::parseIso("yesterday").has_value());
}

// Whatever reads as a date is written back in a form that reads again as the same second.
TEST(Json, DatesAtTheEdgesOfTheYearRangeReadBackAfterTheyAreWritten)
{
    struct Case
    {
        const char* text;
        bool reads;
    };
    const Case cases[] = {
        { "0001-01-01T00:00:00Z", true }, { "9999-12-31T23:59:59.999Z", true },
        { "9999-12-31T23:30:00+01:00", true }, { "0001-01-01T01:30:00+01:00", true },
        { "9999-12-31T23:30:00-01:00", false }, // the year 10000 in UTC
        { "0001-01-01T00:30:00+01:00", false }, // before the year 1 in UTC
    };
    for (const Case& c : cases) {
        const auto read = Json::parseIso(QString::fromLatin1(c.text));
        EXPECT_EQ(read.has_value(), c.reads) << c.text;
        if (!read)
            continue;
        const auto again = Json::parseIso(Json::isoSeconds(*read));
        ASSERT_TRUE(again.has_value()) << c.text;
        EXPECT_EQ(again->toSecsSinceEpoch(), read->toSecsSinceEpoch()) << c.text;
    }
}
