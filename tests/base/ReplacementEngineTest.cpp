#include "base/ReplacementEngine.h"

#include <gtest/gtest.h>

using namespace lumavert;
using ReplacementEngine::Rule;

TEST(ReplacementEngine, AppliesWholeWordsWithPluralAndCase)
{
    struct Case
    {
        QList<Rule> rules;
        QString text;
        QString expected;
    };
    const Rule jira { QStringLiteral("jira"), QStringLiteral("Jira") };
    const std::vector<Case> cases {
        { { jira }, QStringLiteral("open a jira ticket, two jiras, three jiraes; jirassic"),
            QStringLiteral("open a Jira ticket, two Jiras, three Jiras; jirassic") },
        { { { QStringLiteral("kubernetes"), QStringLiteral("k8s") } },
            QStringLiteral("kubernetes kubernetess"), QStringLiteral("k8s kubernetess") },
        { { { QStringLiteral("grafana"), QStringLiteral("grafana dashboard") } },
            QStringLiteral("Grafana GRAFANA grafana"),
            QStringLiteral("Grafana dashboard GRAFANA DASHBOARD grafana dashboard") },
        { { { QStringLiteral("github"), QStringLiteral("GitHub") } },
            QStringLiteral("GITHUB github Github"), QStringLiteral("GitHub GitHub GitHub") },
        { { { QStringLiteral("Teh"), QStringLiteral("the") } }, QStringLiteral("teh TEH"),
            QStringLiteral("the the") },
        { { { QStringLiteral("jira"), QStringLiteral("jira board") } }, QStringLiteral("JIRAS"),
            QStringLiteral("JIRA BOARDs") },
        { { { QStringLiteral("42"), QStringLiteral("forty two") } }, QStringLiteral("call 42"),
            QStringLiteral("call FORTY TWO") },
        { { { QStringLiteral("york"), QStringLiteral("York") },
              { QStringLiteral("new york"), QStringLiteral("New York") } },
            QStringLiteral("new york"), QStringLiteral("New York") },
        { { { QStringLiteral("node.js"), QStringLiteral("Node.js") } },
            QStringLiteral("nodexjs node.js"), QStringLiteral("nodexjs Node.js") },
        { { { QString(), QStringLiteral("x") } }, QStringLiteral("unchanged"),
            QStringLiteral("unchanged") },
        { { { QStringLiteral("um"), QString() } }, QStringLiteral("so um yes"),
            QStringLiteral("so  yes") },
        { {}, QStringLiteral("as is"), QStringLiteral("as is") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplacementEngine::apply(c.rules, c.text), c.expected) << c.text.toStdString();
}

TEST(ReplacementEngine, FiredNamesTheMatchingRulesInOrder)
{
    const Rule teh { QStringLiteral("teh"), QStringLiteral("the") };
    const Rule recieve { QStringLiteral("recieve"), QStringLiteral("receive") };
    const Rule node { QStringLiteral("node.js"), QStringLiteral("Node.js") };
    const Rule empty { QString(), QStringLiteral("x") };
    EXPECT_EQ(ReplacementEngine::fired({ teh, recieve }, QStringLiteral("I recieve mail")),
        QList<Rule> { recieve });
    EXPECT_EQ(ReplacementEngine::fired({ recieve, teh, empty }, QStringLiteral("teh RECIEVES")),
        (QList<Rule> { recieve, teh }));
    EXPECT_TRUE(ReplacementEngine::fired({ node, empty }, QStringLiteral("nodexjs x")).isEmpty());
    EXPECT_TRUE(ReplacementEngine::fired({}, QStringLiteral("teh")).isEmpty());
}

TEST(ReplacementEngine, RuleCodingNeedsBothMembers)
{
    const Rule rule { QStringLiteral("jira"), QStringLiteral("Jira") };
    EXPECT_EQ(Rule::fromJson(rule.toJson()), rule);
    EXPECT_EQ(rule.toJson().value(QStringLiteral("wrong")).toString(), QStringLiteral("jira"));
    EXPECT_FALSE(Rule::fromJson(QJsonObject { { QStringLiteral("wrong"), QStringLiteral("a") } }));
    EXPECT_FALSE(Rule::fromJson(QJsonObject { { QStringLiteral("right"), QStringLiteral("a") } }));
    EXPECT_FALSE(Rule::fromJson(QJsonObject {
        { QStringLiteral("wrong"), 3 }, { QStringLiteral("right"), QStringLiteral("a") } }));
    // An empty right form is allowed: it deletes the matches.
    const auto deleting
        = Rule::fromJson(QJsonObject { { QStringLiteral("wrong"), QStringLiteral("um") },
            { QStringLiteral("right"), QString() } });
    ASSERT_TRUE(deleting);
    EXPECT_EQ(
        ReplacementEngine::apply({ *deleting }, QStringLiteral("um hi")), QStringLiteral(" hi"));
}
