#include "core/meetings/CallNames.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Cleaned = CallNames::Cleaned;

TEST(CallNamesTest, CleansTileLabels)
{
    struct Case
    {
        QString label;
        std::optional<Cleaned> expected;
    };
    const QString name = QStringLiteral("Dana Scully");
    const Case cases[] = {
        { "Dana Scully (You)", Cleaned { name, true } },
        { "Dana Scully (me)", Cleaned { name, true } },
        { "Dana Scully（من）", Cleaned { name, true } },
        { "Dana Scully (Host)", Cleaned { name, false } },
        { "Dana Scully (Host) (You)", Cleaned { name, true } },
        { "Dana Scully (You) (Host)", Cleaned { name, true } },
        { "(You)", std::nullopt },
        { "You", Cleaned { "You", true } },
        { "شما", Cleaned { "شما", true } },
        { "Me", Cleaned { "Me", false } },
        { "Scully, Dana", Cleaned { "Scully", false } },
        { "Dana Scully, Presenter", Cleaned { name, false } },
        { "Dana\nScully\u200B", Cleaned { name, false } },
        { "+3 more", std::nullopt },
        { "3 Others", std::nullopt },
        { "12 participants", std::nullopt },
        { "4 people", std::nullopt },
        { "2 / 5", std::nullopt },
        { "42", std::nullopt },
        { "3 more people", Cleaned { "3 more people", false } },
        { "You are presenting", std::nullopt },
        { "YOU ARE MUTED", std::nullopt },
        { "presentation", std::nullopt },
        { "Presentation notes", Cleaned { "Presentation notes", false } },
        { "   ", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallNames::clean(c.label), c.expected) << c.label.toStdString();

    // Cut to 60 characters before the suffix is looked for: the closing bracket is gone.
    const QString longName = QString(58, QLatin1Char('a')) + QStringLiteral(" (You)");
    EXPECT_EQ(CallNames::clean(longName),
        (Cleaned { QString(58, QLatin1Char('a')) + QStringLiteral(" ("), false }));
}

TEST(CallNamesTest, FindsTheUsersOwnTile)
{
    auto tile = [](const char* name, bool self = false) {
        return CallTile { QString::fromUtf8(name), false, false, self };
    };
    const QString user = QStringLiteral("Ána Bé");
    struct Case
    {
        std::vector<CallTile> tiles;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { { tile("Bo"), tile("ana be") }, "ana be" },
        { { tile("Ana") }, "Ana" },
        { { tile("Be") }, std::nullopt },
        { { tile("Ana Ce Be") }, std::nullopt },
        { { tile("Bo", true), tile("Cy", true) }, std::nullopt },
        { { tile("Bo"), tile("Cy (host)", true) }, "Cy (host)" },
        { {}, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallNames::me(c.tiles, user), c.expected);
    EXPECT_EQ(CallNames::me({ tile("Ana"), tile("Cy", true) }, QString()), QStringLiteral("Cy"));
}

} // namespace
} // namespace lumavert
