#include "core/agent/AgentRoute.h"
#include "core/agent/AgentSelection.h"

#include <gtest/gtest.h>

using namespace lumavert;
using D = AgentDecision;
using R = AgentRoute::Case;

TEST(AgentRouteInit, SelectionDecidesWhereTextGoes)
{
    struct Case
    {
        AgentDecision decision;
        bool selected;
        bool editable;
        R expected;
        QString text;
    };
    const Case cases[] = {
        { D::edit("E"), true, true, R::edit, "E" },
        { D::edit("E"), false, false, R::write, "E" },
        { D::edit("E"), true, false, R::showInWindow, "E" },
        { D::write("W", QStringLiteral("Ann")), true, true, R::showInWindow, "W" },
        { D::write("W", QStringLiteral("Ann")), true, false, R::showInWindow, "W" },
        { D::replace("N", "f", "t"), true, true, R::edit, "N" },
        { D::replace("N", "f", "t"), true, false, R::showInWindow, "N" },
        { D::answerHere("A"), true, false, R::answerHere, "A" },
        { D::fill(), true, true, R::fill, "" },
        { D::answer(), false, true, R::answer, "" },
    };
    for (const auto& c : cases) {
        const AgentRoute route(c.decision, c.selected, c.editable);
        EXPECT_EQ(route.kind, c.expected) << int(c.decision.kind) << c.selected << c.editable;
        EXPECT_EQ(route.text, c.text);
        // Payloads of other cases are dropped.
        if (c.expected == R::showInWindow || c.expected == R::edit) {
            EXPECT_FALSE(route.replyingTo);
            EXPECT_TRUE(route.from.isEmpty() && route.to.isEmpty());
        }
    }
    const AgentRoute written(D::write("W", QStringLiteral("Ann")), false, true);
    EXPECT_EQ(written.kind, R::write);
    EXPECT_EQ(written.replyingTo, "Ann");
    const AgentRoute replaced(D::replace("N", "f", "t"), false, false);
    EXPECT_EQ(replaced.kind, R::replace);
    EXPECT_EQ(replaced.from, "f");
    EXPECT_EQ(replaced.to, "t");
    for (bool selected : { false, true }) {
        const AgentRoute send(D::sendTo("WhatsApp", "Sam", "late"), selected, false);
        EXPECT_EQ(send.kind, R::sendTo);
        EXPECT_EQ(send.app + send.person + send.text, "WhatsAppSamlate");
        const AgentRoute web(D::answerWeb(false), selected, true);
        EXPECT_EQ(web.kind, R::answerWeb);
        EXPECT_FALSE(web.screen);
        LocalAsk::Plan plan;
        plan.terms = { "rent" };
        EXPECT_EQ(AgentRoute(D::answerMine(plan), selected, true).plan, plan);
    }
}

TEST(AgentPrivacyDecide, SensitiveAppsPrivateWindowsTerminals)
{
    using P = AgentPrivacy;
    EXPECT_EQ(
        AgentPrivacyRules::decide(QStringLiteral("com.1password.1password"), true, {}), P::refuse);
    EXPECT_EQ(
        AgentPrivacyRules::decide(QStringLiteral("org.keepassxc.KeePassXC"), false, {}), P::refuse);
    EXPECT_EQ(AgentPrivacyRules::decide(
                  QStringLiteral("com.apple.Safari"), false, QStringLiteral("News \u2014 Private")),
        P::spokenOnly);
    EXPECT_EQ(AgentPrivacyRules::decide(QStringLiteral("google-chrome"), true,
                  QStringLiteral("New Tab - Google Chrome (Incognito)")),
        P::spokenOnly);
    EXPECT_EQ(AgentPrivacyRules::decide(
                  QStringLiteral("org.gnome.Terminal"), true, QStringLiteral("zsh")),
        P::selectionOnly);
    EXPECT_EQ(AgentPrivacyRules::decide(std::nullopt, false, std::nullopt), P::full);
    // Packaged builds spell ids in other cases; a password manager never slips through on that.
    EXPECT_EQ(
        AgentPrivacyRules::decide(QStringLiteral("COM.1PASSWORD.1PASSWORD"), false, {}), P::refuse);
    EXPECT_EQ(AgentPrivacyRules::decide(QStringLiteral("keepassxc.desktop"), false, {}), P::refuse);
}

TEST(AgentRouteApps, BrowsersAndEmail)
{
    EXPECT_TRUE(AgentRoute::isBrowser(QStringLiteral("com.google.Chrome")));
    EXPECT_TRUE(AgentRoute::isBrowser(QStringLiteral("firefox")));
    EXPECT_FALSE(AgentRoute::isBrowser(QStringLiteral("com.google.chrome")));
    EXPECT_FALSE(AgentRoute::isBrowser(std::nullopt));
    EXPECT_TRUE(AgentRoute::isEmail(
        QStringLiteral("com.google.Chrome"), QStringLiteral("Inbox (3) - Gmail")));
    EXPECT_FALSE(
        AgentRoute::isEmail(QStringLiteral("com.apple.TextEdit"), QStringLiteral("Inbox - Gmail")));
    EXPECT_FALSE(AgentRoute::isEmail(QStringLiteral("com.google.Chrome"), std::nullopt));
    EXPECT_TRUE(AgentRoute::isEmail(QStringLiteral("com.apple.mail"), std::nullopt));
    EXPECT_FALSE(AgentRoute::isEmail(std::nullopt, QStringLiteral("gmail")));
}

TEST(AgentSelectionCopy, WhenToCopyTheSelection)
{
    struct Case
    {
        std::optional<QString> selection;
        std::optional<qint64> length;
        std::optional<Accessibility::Role> role;
        std::optional<QString> bundle;
        std::optional<QString> description;
        bool writingTools;
        bool agent;
    };
    using Role = Accessibility::Role;
    const Case cases[] = {
        { "     ", 5, Role::textArea, "com.apple.TextEdit", {}, true, true },
        { "read", 5, Role::textArea, "com.apple.TextEdit", {}, false, false },
        { {}, 0, Role::textArea, "com.apple.TextEdit", {}, false, false },
        { {}, {}, {}, {}, {}, true, false },
        { {}, {}, Role::webArea, "com.apple.Safari", {}, true, true },
        { {}, {}, Role::webArea, "com.jetbrains.intellij", {}, false, false },
        { {}, {}, Role::webArea, {}, {}, false, false },
        { {}, 0, Role::textArea, "x", "Editor Not Accessible", true, true },
        { {}, {}, Role::button, "x", {}, false, false },
        { {}, {}, Role::textField, "code", {}, false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            AgentSelection::shouldCopy(c.selection, c.length, c.role, c.bundle, c.description),
            c.writingTools)
            << (c.role ? int(*c.role) : -1) << c.bundle.value_or("-").toStdString();
        EXPECT_EQ(AgentSelection::shouldCopyForAgent(
                      c.selection, c.length, c.role, c.bundle, c.description),
            c.agent)
            << (c.role ? int(*c.role) : -1) << c.bundle.value_or("-").toStdString();
    }
    EXPECT_TRUE(AgentSelection::isCodeEditor(QStringLiteral("com.microsoft.VSCodeInsiders")));
    EXPECT_FALSE(AgentSelection::isCodeEditor(QStringLiteral("com.apple.Safari")));
}

TEST(AgentSelectionText, EmptySelectionCopiesAndComparisons)
{
    EXPECT_TRUE(AgentSelection::isFromEmptySelection(
        QStringLiteral("{\"version\":1, \"isFromEmptySelection\" : true}")));
    EXPECT_FALSE(
        AgentSelection::isFromEmptySelection(QStringLiteral("{\"isFromEmptySelection\":false}")));
    EXPECT_FALSE(AgentSelection::isFromEmptySelection(std::nullopt));

    EXPECT_EQ(AgentSelection::firstNonBlank(QStringLiteral(" \n"), QStringLiteral("b")), "b");
    EXPECT_EQ(AgentSelection::firstNonBlank(QStringLiteral("a"), QStringLiteral("b")), "a");
    EXPECT_EQ(AgentSelection::firstNonBlank(std::nullopt, QStringLiteral(" ")), " ");

    EXPECT_TRUE(AgentSelection::sameText(
        QStringLiteral("Hi\u00A0Ann\r\nBye\n"), QStringLiteral("Hi Ann\nBye")));
    EXPECT_FALSE(AgentSelection::sameText(QStringLiteral("Hi"), std::nullopt));
    EXPECT_FALSE(AgentSelection::sameText(QStringLiteral("Hi Ann"), QStringLiteral("Hi  Ann")));

    EXPECT_TRUE(AgentRoute::textMatches(QStringLiteral("a b"), 2, QStringLiteral("x a\u00A0b y")));
    EXPECT_FALSE(AgentRoute::textMatches(QStringLiteral("a b"), 9, QStringLiteral("x a b y")));
    EXPECT_FALSE(AgentRoute::textMatches(QStringLiteral("a"), -1, QStringLiteral("a")));
    EXPECT_FALSE(AgentRoute::textMatches(QStringLiteral("a"), 0, std::nullopt));
    EXPECT_FALSE(AgentRoute::textMatches(
        QStringLiteral("a"), std::numeric_limits<qint64>::max(), QStringLiteral("a")));

    EXPECT_EQ(AgentRoute::fitReplacement("Hi there", "  hello\n", true), "  Hi there\n");
    EXPECT_EQ(AgentRoute::fitReplacement("Hi there", "  hello\n", false), "  Hi there");
    EXPECT_EQ(AgentRoute::fitReplacement(" Hi ", "   ", false), " Hi ");
    EXPECT_EQ(AgentRoute::fitReplacement(" Hi\n", "\r\n\tx\u2028 ", false), "\tHi ");
}
