#include "core/agent/AgentDecision.h"
#include "core/agent/AgentPrompt.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lumavert;
using D = AgentDecision;

namespace lumavert {
inline void PrintTo(const AgentDecision& d, std::ostream* out)
{
    *out << "case " << int(d.kind) << " text=\"" << d.text.toStdString() << "\" screen=" << d.screen
         << " replyingTo=" << d.replyingTo.value_or("<none>").toStdString()
         << " from=" << d.from.toStdString() << " to=" << d.to.toStdString()
         << " app=" << d.app.toStdString() << " person=" << d.person.toStdString()
         << " terms=" << d.plan.terms.join('|').toStdString();
}
} // namespace lumavert

namespace {

struct ReplyCase
{
    const char* name;
    QString reply;
    std::optional<AgentDecision> expected;
};

LocalAsk::Plan terms(QStringList list)
{
    LocalAsk::Plan plan;
    plan.terms = std::move(list);
    return plan;
}

class ReplyGrammar : public ::testing::TestWithParam<ReplyCase>
{
};

} // namespace

TEST_P(ReplyGrammar, ReadsTheFirstForm)
{
    EXPECT_EQ(AgentDecision::parse(GetParam().reply), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Forms, ReplyGrammar,
    ::testing::Values(
        ReplyCase { "write with words around", "Sure! <write>Dear Ann,\nyes.</write> Hope it helps",
            D::write("Dear Ann,\nyes.") },
        ReplyCase { "edit without closing tag", "<edit>Shorter text\nto the end",
            D::edit("Shorter text\nto the end") },
        ReplyCase { "leftmost form wins", "<edit>A</edit><write>B</write>", D::edit("A") },
        ReplyCase { "fill plain", "<fill>", D::fill() },
        ReplyCase { "fill slash", "ok <fill/>", D::fill() },
        ReplyCase { "fill space slash", "<fill />", D::fill() },
        ReplyCase { "edit with attribute is no form", "<edit x=\"1\">A</edit>", std::nullopt },
        ReplyCase { "reply with other attribute", "<reply name=\"Ann\">Hi</reply>", std::nullopt },
        ReplyCase { "reply to", "<reply to=\"Ann\">Hi Ann</reply>",
            D::write("Hi Ann", QStringLiteral("Ann")) },
        ReplyCase { "reply without to", "<reply>Hi</reply>", D::write("Hi") },
        ReplyCase { "reply to spaces", "<reply to=\"  \">Hi</reply>", D::write("Hi") },
        ReplyCase { "reply to kept untrimmed", "<reply to=\" Ann \">Hi</reply>",
            D::write("Hi", QStringLiteral(" Ann ")) },
        ReplyCase { "blank reply", "<reply to=\"Ann\">  </reply>", std::nullopt },
        ReplyCase { "send_to", "<send_to app=\" WhatsApp\" to=\"Sam \">I'll be late</send_to>",
            D::sendTo("WhatsApp", "Sam", "I'll be late") },
        ReplyCase {
            "send_to empty to", "<send_to app=\"WhatsApp\" to=\"\">Hi</send_to>", std::nullopt },
        ReplyCase { "send_to blank body", "<send_to app=\"WhatsApp\" to=\"Sam\"> \n</send_to>",
            std::nullopt },
        ReplyCase { "send_to without app", "<send_to to=\"Sam\">Hi</send_to>", std::nullopt },
        ReplyCase { "replace",
            "<replace from=\"Hi &amp; hello\" to=\"Jo\">Hello again\nJo</replace>",
            D::replace("Hello again\nJo", "Hi & hello", "Jo") },
        ReplyCase {
            "replace empty from", "<replace from=\"\" to=\"Jo\">New</replace>", D::write("New") },
        ReplyCase { "replace without ends", "<replace>New</replace>", D::write("New") },
        ReplyCase { "blank replace", "<replace from=\"a\" to=\"b\"></replace>", std::nullopt },
        ReplyCase { "web self-closing", "<answer from=\"web\"/>", D::answerWeb(true) },
        ReplyCase { "web screen NO", "<answer from=\"WEB\" screen=\"NO\"/>", D::answerWeb(false) },
        ReplyCase {
            "web screen nope", "<answer from=\"web\" screen=\"nope\"/>", D::answerWeb(true) },
        ReplyCase { "screen answer",
            "<answer from=\"screen\">It's <ref box=\"1,2,3,4\">€ 84,00</ref> &amp; due</answer>",
            D::answerHere("It's € 84,00 & due") },
        ReplyCase {
            "screen answer empty", "<answer from=\"screen\"></answer>", D::answerWeb(true) },
        ReplyCase { "screen answer only refs", "<answer from=\"screen\"> <ref></ref> </answer>",
            D::answerWeb(true) },
        ReplyCase { "screen answer self-closing", "<answer from=\"screen\"/>", D::answerWeb(true) },
        ReplyCase { "answer without attributes", "<answer/>", D::answer() },
        ReplyCase { "answer from notes", "<answer from=\"notes\">x</answer>", D::answer() },
        ReplyCase { "mine terms", "<answer from=\"mine\" terms=\"a, ,b,, c \"/>",
            D::answerMine(terms({ "a", "b", "c" })) },
        ReplyCase { "mine twelve terms",
            "<answer from=\"mine\" terms=\"1,2,3,4,5,6,7,8,9,10,11,12,13\"/>",
            D::answerMine(
                terms({ "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" })) },
        ReplyCase { "mine bad month", "<answer from=\"mine\" terms=\"x\" after=\"2026-13-01\"/>",
            D::answerMine(terms({ "x" })) },
        ReplyCase {
            "write keeps two opening breaks", "<write>\n\n\nHello</write>", D::write("\n\nHello") },
        ReplyCase { "write keeps CR LF as one break", "<write>\r\n\r\n\r\nHi</write>",
            D::write("\r\n\r\nHi") },
        ReplyCase { "write preamble cleaned", "<write>Here is the text:\nHi Ann</write>",
            D::write("Hi Ann") },
        ReplyCase { "blank write", "<write> \n </write>", std::nullopt },
        ReplyCase { "no form", "Just some words.", std::nullopt },
        ReplyCase { "unclosed edit before trailing line break", "<edit>Text\n", D::edit("Text") },
        ReplyCase { "tag name case matters", "<EDIT>x</EDIT>", std::nullopt }),
    [](const ::testing::TestParamInfo<ReplyCase>& test) {
        std::string name;
        for (char c : std::string(test.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(AgentDecisionMine, DaysAreWholeDaysInTheTimeZone)
{
    auto decision = AgentDecision::parse(
        "<answer from=\"mine\" terms=\"rent\" after=\"2026-03-02\" before=\"2026-03-06\"/>");
    ASSERT_TRUE(decision);
    ASSERT_EQ(decision->kind, D::Case::answerMine);
    EXPECT_EQ(decision->plan.from, QDate(2026, 3, 2).startOfDay());
    EXPECT_EQ(decision->plan.to, QDateTime(QDate(2026, 3, 6), QTime(23, 59, 59)));
    EXPECT_FALSE(decision->plan.title);

    // On the day the clocks go forward the day has 23 hours; it still ends at 23:59:59.
    const QTimeZone berlin("Europe/Berlin");
    const QDate change(2026, 3, 29);
    const QDateTime start = AgentPrompt::startOfDay(change, berlin);
    const QDateTime end = AgentPrompt::endOfDay(change, berlin);
    EXPECT_EQ(start.secsTo(end), 23 * 3600 - 1);
    EXPECT_EQ(end.toTimeZone(berlin).time(), QTime(23, 59, 59));
    const QDate back(2026, 10, 25);
    EXPECT_EQ(AgentPrompt::startOfDay(back, berlin).secsTo(AgentPrompt::endOfDay(back, berlin)),
        25 * 3600 - 1);

    EXPECT_FALSE(AgentPrompt::parseDay("2026-3-02"));
    EXPECT_FALSE(AgentPrompt::parseDay("2026-02-30"));
    EXPECT_FALSE(AgentPrompt::parseDay(" 2026-02-03"));
    EXPECT_EQ(AgentPrompt::parseDay("2026-02-03"), QDate(2026, 2, 3));
}

TEST(AgentReferenceParse, BoxesScreensAndLimits)
{
    using R = AgentReference;
    using B = AgentReference::Box;
    struct Case
    {
        QString reply;
        std::vector<R> expected;
    };
    const Case cases[] = {
        { "<ref box=\"0,0,1000,1000\">all</ref>", { R { "all", B { 1, 0, 0, 1000, 1000 } } } },
        { "<ref box=\"5,0,5,10\">flat</ref>", { R { "flat", std::nullopt } } },
        { "<ref box=\"-1,0,5,10\">neg</ref>", { R { "neg", std::nullopt } } },
        { "<ref box=\"1,2,3\">three</ref>", { R { "three", std::nullopt } } },
        { "<ref box=\"x, 1, 2 ,3,4\">letter</ref>", { R { "letter", B { 1, 1, 2, 3, 4 } } } },
        { "<ref box=\"1,2,3,4\" screen=\"0\">s0</ref>", { R { "s0", B { 1, 1, 2, 3, 4 } } } },
        { "<ref screen=\"2\" box=\"1,2,3,4\">s2</ref>", { R { "s2", B { 2, 1, 2, 3, 4 } } } },
        { "<ref box=\"1,2,3,4\" screen=\"two\">sx</ref>", { R { "sx", B { 1, 1, 2, 3, 4 } } } },
        { "<ref>a</ref><ref>b</ref><ref>a</ref><ref> </ref><ref>c</ref><ref>d</ref>",
            { R { "a", {} }, R { "b", {} }, R { "c", {} } } },
        { "<ref>\n &amp;lt; x\n</ref>", { R { "&lt; x", {} } } },
        { "<ref>open only", {} },
        { "<ref>one</ref> <ref>unclosed", { R { "one", {} } } },
        { "no refs", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentReference::parse(c.reply), c.expected) << c.reply.toStdString();
}

TEST(AgentDecisionMarker, StripsTheNeedsScreenMarker)
{
    EXPECT_EQ(AgentDecision::stripNeedsScreen("<needs_screen/>"), std::make_pair(true, QString()));
    EXPECT_EQ(AgentDecision::stripNeedsScreen("<answer/>  \n<needs_screen />\nmore"),
        std::make_pair(true, QStringLiteral("<answer/> more")));
    EXPECT_EQ(AgentDecision::stripNeedsScreen("a<needs_screen>b<needs_screen/>"),
        std::make_pair(true, QStringLiteral("a b")));
    EXPECT_EQ(AgentDecision::stripNeedsScreen(" <needs_screen / > "),
        std::make_pair(false, QStringLiteral(" <needs_screen / > ")));

    EXPECT_TRUE(AgentDecision::wantsScreen(D::answerHere("x"), true));
    EXPECT_TRUE(AgentDecision::wantsScreen(D::answer(), true));
    EXPECT_TRUE(AgentDecision::wantsScreen(D::answerWeb(true), true));
    EXPECT_FALSE(AgentDecision::wantsScreen(D::answerWeb(false), true));
    EXPECT_FALSE(AgentDecision::wantsScreen(D::write("x"), true));
    EXPECT_FALSE(AgentDecision::wantsScreen(D::answerHere("x"), false));
}

// The marker is found by hand; the result must be the pattern's own.
TEST(AgentDecisionMarker, AgreesWithThePattern)
{
    QStringList inputs { "", "x", "<needs_screen/>", "  <needs_screen>  ",
        "a \t<needs_screen  />\n\nb", "<needs_screen<needs_screen/>",
        "<needs_screen/><needs_screen/>", "a<needs_screen/ >b", "<needs_screen x/>",
        "  \u00A0\u2003<needs_screen/>\u3000\u2028x\u0085", "\u200B<needs_screen/>\u200B",
        "<needs_screen\u000B/>\u001C\u001F", "<NEEDS_SCREEN/>",
        " <needs_screen />  <needs_screen/> " };
    // Every white-space character of any kind around the marker.
    for (char32_t c = 0; c < 0x3100; ++c) {
        const QChar ch { char16_t(c) };
        if (ch.isSpace() || QChar::category(c) == QChar::Other_Control
            || QChar::category(c) == QChar::Other_Format)
            inputs.append(QString(ch) + ch + "<needs_screen" + ch + "/>" + ch + "end");
    }
    const IcuRegex& pattern = AgentPrompt::needsScreenPattern();
    for (const QString& input : inputs) {
        const bool found = pattern.contains(input);
        const QString expected = found ? pattern.replaceAll(input, " ").trimmed() : input;
        EXPECT_EQ(AgentDecision::stripNeedsScreen(input), std::make_pair(found, expected))
            << input.toStdString();
    }
}

TEST(AgentReferenceParse, AgreesWithThePatternOverTheWholeReply)
{
    const QStringList inputs { "<ref>a</ref>", "<ref>a</ref><ref>b", "<ref>x<ref>y</ref>z</ref>",
        "<ref a=\"1\" >t</ref><ref b=\"</ref>\">u</ref>", "<ref>\n</ref><ref>v</ref>",
        "<ref>1</ref><ref>2</ref><ref>3</ref><ref>4</ref>", "<ref", "</ref><ref>late</ref>" };
    for (const QString& input : inputs) {
        std::vector<AgentReference> expected;
        for (const auto& match : AgentPrompt::refPattern().allMatches(input)) {
            const QString text = AgentPrompt::decodeEntities(match.captured(2)).trimmed();
            if (text.isEmpty() || std::any_of(expected.begin(), expected.end(), [&](auto& r) {
                    return r.text == text;
                }))
                continue;
            if (expected.size() < 3)
                expected.push_back({ text, std::nullopt });
        }
        EXPECT_EQ(AgentReference::parse(input), expected) << input.toStdString();
    }
}

TEST(AgentDecisionFallbacks, PlainBodyAndScreenAnswers)
{
    EXPECT_EQ(
        AgentDecision::plainBody("<answer from=\"screen\">It is <ref box=\"1,2,3,4\">€ 5</ref>."
                                 "</answer> <needs_screen/>"),
        "It is € 5.");
    EXPECT_EQ(AgentDecision::plainBody("Sure:\n<write>Hi &amp; bye</write>"), "Hi & bye");
    EXPECT_EQ(AgentDecision::plainBody("<write></write> <needs_screen/>"), std::nullopt);
    EXPECT_EQ(AgentDecision::plainBody("<fill/>"), "<fill/>");

    AgentRequest bare(QStringLiteral("what does it say?"));
    bare.selection = QStringLiteral(" \n");
    bare.document = QString();
    EXPECT_EQ(AgentDecision::resolvingScreenAnswer(D::answerHere("x"), bare),
        D::answerMine(LocalAsk::Plan {}));
    EXPECT_EQ(AgentDecision::resolvingScreenAnswer(D::answer(), bare), D::answer());
    AgentRequest shot = bare;
    shot.screenshots = 1;
    EXPECT_EQ(AgentDecision::resolvingScreenAnswer(D::answerHere("x"), shot), D::answerHere("x"));
    AgentRequest withWindow = bare;
    withWindow.answerWindow = QStringLiteral("earlier answer");
    EXPECT_EQ(
        AgentDecision::resolvingScreenAnswer(D::answerHere("x"), withWindow), D::answerHere("x"));
}

TEST(AgentDecisionMapText, TransformsOnlyWrittenTexts)
{
    auto upper = [](const QString& t) { return t.toUpper(); };
    EXPECT_EQ(AgentDecision::mapText(D::write("a", QStringLiteral("Ann")), upper),
        D::write("A", QStringLiteral("Ann")));
    EXPECT_EQ(AgentDecision::mapText(D::replace("a", "f", "t"), upper), D::replace("A", "f", "t"));
    EXPECT_EQ(
        AgentDecision::mapText(D::sendTo("app", "p", "m"), upper), D::sendTo("app", "p", "M"));
    EXPECT_EQ(AgentDecision::mapText(D::answerHere("a"), upper), D::answerHere("A"));
    EXPECT_EQ(AgentDecision::mapText(D::edit("a"), upper), D::edit("A"));
    EXPECT_EQ(AgentDecision::mapText(D::answerWeb(true), upper), D::answerWeb(true));
    EXPECT_EQ(AgentDecision::mapText(D::fill(), upper), D::fill());
}

TEST(AgentPromptEntities, DecodedInOrderWithAmpersandLast)
{
    EXPECT_EQ(AgentPrompt::decodeEntities("Tom &amp; Jerry"), "Tom & Jerry");
    EXPECT_EQ(AgentPrompt::decodeEntities("&amp;lt;"), "&lt;");
    EXPECT_EQ(
        AgentPrompt::decodeEntities("&lt;b&gt; &quot;x&quot; &#39;y&apos;&nbsp;z &copy; &LT;"),
        "<b> \"x\" 'y' z &copy; &LT;");
    EXPECT_EQ(AgentPrompt::screenNeededMessage(),
        "I couldn't see your screen, so I can't answer that yet. Lumavert sees the screen only "
        "in an X11 session: ask again from one.");
}
