#include "app/styles/StylesApps.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using PromptV1::ToneCategory;
using StylesApps::Placements;

// The first 23 entries are the other desktop's well-known applications, in their fixed order.
QStringList entries(std::initializer_list<int> numbers)
{
    QStringList ids;
    for (int n : numbers)
        ids.append(StylesApps::defaultApps().at(n - 1));
    return ids;
}

bool firstTwentyThree(const QString& id)
{
    return StylesApps::defaultApps().indexOf(id) < 23;
}

TEST(StylesAppsTest, BuiltInListsFollowTheCoreTable)
{
    const Placements none;
    EXPECT_EQ(StylesApps::apps(ToneCategory::email, none, firstTwentyThree),
        entries({ 8, 9, 10, 11, 12 }));
    EXPECT_EQ(
        StylesApps::apps(ToneCategory::workChat, none, firstTwentyThree), entries({ 4, 6, 7 }));
    EXPECT_EQ(StylesApps::apps(ToneCategory::personalChat, none, firstTwentyThree),
        entries({ 1, 2, 3, 5 }));
    EXPECT_EQ(StylesApps::apps(ToneCategory::aiChat, none, firstTwentyThree)
            + StylesApps::apps(ToneCategory::code, none, firstTwentyThree),
        entries({ 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23 }));
    EXPECT_TRUE(
        StylesApps::apps(ToneCategory::neutral, none, [](auto&) { return true; }).isEmpty());

    // Every built-in entry, the Linux ids too, has a category of its own and appears once.
    for (const QString& id : StylesApps::defaultApps()) {
        EXPECT_NE(PromptV1::toneCategoryForBundleID(id), ToneCategory::neutral) << id.toStdString();
        EXPECT_EQ(StylesApps::defaultApps().count(id), 1) << id.toStdString();
    }
}

TEST(StylesAppsTest, PlacedFirstSortedThenBuiltInThatStayInstalled)
{
    const auto installed = [](const QString& id) {
        return id != QLatin1String("com.google.Gmail") && id != QLatin1String("zz.uninstalled");
    };
    const Placements placements { { "org.b.Mail", ToneCategory::email },
        { "org.a.Mail", ToneCategory::email }, { "zz.uninstalled", ToneCategory::email },
        { "com.microsoft.Outlook", ToneCategory::workChat } };
    const QStringList email = StylesApps::apps(ToneCategory::email, placements, installed);
    EXPECT_EQ(email.mid(0, 2), QStringList({ "org.a.Mail", "org.b.Mail" }));
    EXPECT_FALSE(email.contains("com.google.Gmail")) << "not installed";
    EXPECT_FALSE(email.contains("zz.uninstalled")) << "placed but not installed";
    EXPECT_FALSE(email.contains("com.microsoft.Outlook")) << "placed elsewhere";
    EXPECT_EQ(StylesApps::apps(ToneCategory::workChat, placements, installed).first(),
        "com.microsoft.Outlook");
    EXPECT_TRUE(StylesApps::apps(ToneCategory::email, {}, [](auto&) { return false; }).isEmpty());
}

TEST(StylesAppsTest, MovingAndPuttingBackMail)
{
    Placements placements { { "com.apple.mail", ToneCategory::workChat } };
    EXPECT_FALSE(StylesApps::apps(ToneCategory::email, placements, firstTwentyThree)
                     .contains("com.apple.mail"));
    EXPECT_EQ(StylesApps::apps(ToneCategory::workChat, placements, firstTwentyThree).first(),
        "com.apple.mail");
    placements.clear();
    EXPECT_EQ(StylesApps::apps(ToneCategory::email, placements, firstTwentyThree).first(),
        "com.apple.mail");
}

TEST(StylesAppsTest, MoveMenuOrder)
{
    EXPECT_EQ(StylesApps::moveCategories(),
        QList<ToneCategory>(
            { ToneCategory::email, ToneCategory::workChat, ToneCategory::personalChat,
                ToneCategory::neutral, ToneCategory::aiChat, ToneCategory::code }));
}

} // namespace
} // namespace lumavert
