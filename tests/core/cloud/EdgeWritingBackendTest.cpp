#include "core/cloud/EdgeWritingBackend.h"

#include "tests/core/cloud/EdgeTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace lumavert {

inline void PrintTo(const ImproveBody& body, std::ostream* out)
{
    *out << QJsonDocument(body.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace lumavert

namespace lumavert::test {
namespace {

QStringList versions(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("v%1").arg(i);
    return list;
}

TEST(EdgeImproveBodyTest, BuildsTheBodyFromTheRequest)
{
    WritingRequest tone(WritingTool::changeTone, QStringLiteral("hi"), QStringLiteral("warm"),
        WritingTone::Strength::less, QStringLiteral("screen text"), versions(7));
    ImproveBody body = EdgeWritingBackend::makeBody(tone, QStringLiteral("org.gnome.gedit"), true);
    EXPECT_EQ(body,
        (ImproveBody { QStringLiteral("hi"), QStringLiteral("change_tone"), QStringLiteral("warm"),
            QStringLiteral("less"), QStringLiteral("next"), versions(7).mid(2),
            QStringLiteral("org.gnome.gedit"), QStringLiteral("screen text") }));
    EXPECT_EQ(EdgeWritingBackend::makeBody(tone, std::nullopt, false).screen, std::nullopt);

    // A strength belongs to the tone tool only; at most five shown versions are sent whole.
    WritingRequest rewrite(WritingTool::rewrite, QStringLiteral("hi"), std::nullopt,
        WritingTone::Strength::more, std::nullopt, versions(3));
    body = EdgeWritingBackend::makeBody(rewrite, std::nullopt, true);
    EXPECT_EQ(body.p1, std::nullopt);
    EXPECT_EQ(body.p2, std::nullopt);
    EXPECT_EQ(body.skipped, versions(3));
    EXPECT_EQ(body.app, std::nullopt);
    EXPECT_EQ(EdgeWritingBackend::makeBody(
                  WritingRequest(WritingTool::rewrite, QStringLiteral("x")), {}, true)
                  .skipped,
        std::nullopt);

    CustomTool custom { QUuid::createUuid(), QStringLiteral("Pirate"),
        QStringLiteral("Talk like a pirate"), { QStringLiteral("Ahoy") }, QStringLiteral("star") };
    WritingRequest own(WritingTool::magicFix, QStringLiteral("hi"), QStringLiteral("ignored"),
        std::nullopt, std::nullopt, {}, custom);
    EXPECT_EQ(EdgeWritingBackend::makeBody(own, std::nullopt, true).p1, custom.promptInstruction());
}

TEST(EdgeWritingErrorTest, MapsEveryEdgeError)
{
    using Case = WritingToolsError::Case;
    const std::pair<EdgeError, WritingToolsError> cases[] = {
        { EdgeError::server(429, QStringLiteral("m")), WritingToolsError(Case::quota) },
        { EdgeError::server(500), WritingToolsError(Case::unavailable) },
        { EdgeError::server(200, QStringLiteral("empty")), WritingToolsError(Case::unavailable) },
        { EdgeError::signedOut(),
            WritingToolsError::other(
                QStringLiteral("You're signed out of Lumavert. Sign in again in Settings.")) },
        { EdgeError::accountDeleted(),
            WritingToolsError::other(
                QStringLiteral("This Lumavert account was deleted, so you're signed out.")) },
        { EdgeError::offline(), WritingToolsError(Case::offline) },
    };
    for (const auto& [edge, expected] : cases)
        EXPECT_EQ(EdgeWritingBackend::writingError(edge), expected)
            << edge.caseName().toStdString();
}

class EdgeWritingBackendTest : public EdgeFixture
{
protected:
    EdgeWritingBackendTest() { backend = std::make_unique<EdgeWritingBackend>(&signedInClient()); }

    TextModel::Result run(const WritingRequest& request)
    {
        return Running(backend->run(request, QStringLiteral("org.gnome.gedit"))).result();
    }
    bool supportsAll() { return Running(backend->supportsAllTools()).result(); }
    void answer(const QString& result, const std::optional<QString>& engine)
    {
        QJsonObject data { { QStringLiteral("result"), result } };
        if (engine)
            data.insert(QStringLiteral("engine"), *engine);
        server.enqueue(FakeEdgeServer::improvePath, FakeEdgeServer::ok(data));
    }

    std::unique_ptr<EdgeWritingBackend> backend;
};

TEST_F(EdgeWritingBackendTest, AServerThatStopsNamingItsEngineServesOnlyTheBasicTools)
{
    const WritingRequest summarize(WritingTool::summarize, QStringLiteral("long text"));
    const WritingRequest rewrite(WritingTool::rewrite, QStringLiteral("text"), std::nullopt,
        std::nullopt, QStringLiteral("screen"));
    EXPECT_TRUE(supportsAll());

    answer(QStringLiteral("Rewritten."), std::nullopt);
    EXPECT_EQ(run(rewrite), QStringLiteral("Rewritten."));
    EXPECT_EQ(backend->knownEngine(), false);
    EXPECT_FALSE(supportsAll());

    EXPECT_EQ(run(summarize).error(),
        WritingToolsError::other(
            QStringLiteral("This tool isn't available on Lumavert's servers yet.")));
    EXPECT_EQ(server.requests().size(), 1);
    answer(QStringLiteral("Again."), QStringLiteral("e2"));
    EXPECT_EQ(run(rewrite), QStringLiteral("Again."));
    EXPECT_FALSE(server.requests().last().json().contains(QStringLiteral("screen")));

    EXPECT_TRUE(supportsAll());
    answer(QStringLiteral("Short."), QStringLiteral("e2"));
    EXPECT_EQ(run(summarize), QStringLiteral("Short."));
    answer(QStringLiteral("With screen."), QStringLiteral("e2"));
    EXPECT_EQ(run(rewrite), QStringLiteral("With screen."));
    EXPECT_EQ(
        server.requests().last().json().value(QStringLiteral("screen")), QStringLiteral("screen"));
    EXPECT_EQ(server.requests().last().json().value(QStringLiteral("app")),
        QStringLiteral("org.gnome.gedit"));
}

TEST_F(EdgeWritingBackendTest, AFailedRequestLeavesWhatItKnewOfTheEngine)
{
    answer(QStringLiteral("ok"), std::nullopt);
    ASSERT_TRUE(run(WritingRequest(WritingTool::rewrite, QStringLiteral("t"))));
    server.enqueue(FakeEdgeServer::improvePath, FakeEdgeServer::refusal(429));
    EXPECT_EQ(run(WritingRequest(WritingTool::rewrite, QStringLiteral("t"))).error(),
        WritingToolsError(WritingToolsError::Case::quota));
    EXPECT_EQ(backend->knownEngine(), false);
}

TEST_F(EdgeWritingBackendTest, ACleanedResultThatIsEmptyIsAnEmptyAnswer)
{
    answer(QStringLiteral("\"\""), QStringLiteral("e"));
    EXPECT_EQ(run(WritingRequest(WritingTool::rewrite, QStringLiteral("t"))).error(),
        WritingToolsError(WritingToolsError::Case::empty));
    answer(QStringLiteral("\"Quoted answer.\""), QStringLiteral("e"));
    EXPECT_EQ(run(WritingRequest(WritingTool::rewrite, QStringLiteral("t"))),
        QStringLiteral("Quoted answer."));
}

} // namespace
} // namespace lumavert::test
