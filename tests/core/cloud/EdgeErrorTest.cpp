#include "core/cloud/EdgeError.h"
#include "core/cloud/AccountStatus.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(EdgeErrorTest, SentencesNeverShowTheServerMessage)
{
    const QString busy = QStringLiteral("Lumavert is busy. Try again in a moment.");
    const QString broken = QStringLiteral("Lumavert's servers didn't answer properly. Try again.");
    const std::pair<EdgeError, QString> cases[] = {
        { EdgeError::server(429, QStringLiteral("slow down")), busy },
        { EdgeError::server(429), busy },
        { EdgeError::server(502, QStringLiteral("upstream")), broken },
        { EdgeError::server(200, QStringLiteral("empty")), broken },
        { EdgeError::signedOut(),
            QStringLiteral("You're signed out of Lumavert. Sign in again in Settings.") },
        { EdgeError::accountDeleted(),
            QStringLiteral("This Lumavert account was deleted, so you're signed out.") },
        { EdgeError::offline(),
            QStringLiteral("You look offline. Try again when you're connected.") },
    };
    for (const auto& [error, sentence] : cases)
        EXPECT_EQ(error.message(), sentence) << error.caseName().toStdString();
}

TEST(EdgeErrorTest, ServerErrorsCompareStatusAndMessage)
{
    EXPECT_EQ(EdgeError::server(500), EdgeError::server(500));
    EXPECT_NE(EdgeError::server(500), EdgeError::server(500, QStringLiteral("m")));
    EXPECT_NE(
        EdgeError::server(500, QStringLiteral("m")), EdgeError::server(501, QStringLiteral("m")));
    EXPECT_NE(EdgeError::signedOut(), EdgeError::accountDeleted());
}

TEST(AccountStatusTest, TakesTheServersUserIdOnlyWhenItIsAText)
{
    const auto email = std::optional<QString>(QStringLiteral("a@b.c"));
    const QJsonObject named { { QStringLiteral("user"),
        QJsonObject { { QStringLiteral("hashed_id"), QStringLiteral("h1") },
            { QStringLiteral("email"), QStringLiteral("server@b.c") } } } };
    EXPECT_EQ(AccountStatus::fromData(named, QStringLiteral("held"), email),
        (AccountStatus { QStringLiteral("h1"), email }));
    for (const QJsonObject& data :
        { QJsonObject(), QJsonObject { { QStringLiteral("user"), QStringLiteral("h1") } },
            QJsonObject {
                { QStringLiteral("user"), QJsonObject { { QStringLiteral("hashed_id"), 12 } } } } })
        EXPECT_EQ(AccountStatus::fromData(data, QStringLiteral("held"), std::nullopt),
            (AccountStatus { QStringLiteral("held"), std::nullopt }));
}

} // namespace
} // namespace lumavert
