#include "core/finishing/ConversationScope.h"

#include <gtest/gtest.h>

using namespace lumavert;
using namespace lumavert::ConversationScope;
using Place = Line::Place;

namespace {

Line line(int length, Place place, QChar fill = 'x')
{
    return { QString(length, fill), place };
}

} // namespace

TEST(ConversationScopeRender, OnlyVisibleLinesKeepTheirEnd)
{
    const std::vector<Line> lines { line(4000, Place::visible, 'a'),
        line(4999, Place::visible, 'b') };
    const QString text = render(lines, 8000);
    EXPECT_EQ(text, QString(3000, 'a') + '\n' + QString(4999, 'b'));
    EXPECT_FALSE(text.contains(QChar(0x27E6)));
    // Characters, not UTF-16 units.
    EXPECT_EQ(render({ { QStringLiteral("\U0001F600\U0001F600e\u0301"), Place::visible } }, 2),
        QStringLiteral("\U0001F600e\u0301"));
}

TEST(ConversationScopeRender, StopsAtTheFirstOffScreenLineThatDoesNotFit)
{
    const std::vector<Line> lines { line(50, Place::above, 'o'), line(5000, Place::above, 'm'),
        line(100, Place::above, 'n'), line(2900, Place::visible, 'v'),
        line(10, Place::below, 'b') };
    const QString text = render(lines, 8000);
    EXPECT_EQ(text,
        aboveMarker + '\n' + QString(100, 'n') + '\n' + visibleMarker + '\n' + QString(2900, 'v')
            + '\n' + belowMarker + '\n' + QString(10, 'b'));

    // Exactly the line and its line feed still fit.
    const QString tight = render({ line(9, Place::above), line(10, Place::visible, 'v') }, 20);
    EXPECT_EQ(tight,
        aboveMarker + '\n' + QString(9, 'x') + '\n' + visibleMarker + '\n' + QString(10, 'v'));
    EXPECT_EQ(render({ line(10, Place::above), line(10, Place::visible, 'v') }, 20),
        visibleMarker + '\n' + QString(10, 'v'));
}

TEST(ConversationScopeRender, VisibleTextIsNeverCutOnceOffScreenLinesExist)
{
    EXPECT_EQ(render({ line(5, Place::above), line(9000, Place::visible, 'v') }, 8000),
        visibleMarker + '\n' + QString(9000, 'v'));
    EXPECT_EQ(render({ line(5, Place::below) }, 100), belowMarker + '\n' + QString(5, 'x'));
    EXPECT_EQ(render({ line(500, Place::below) }, 100), QString());
    EXPECT_EQ(render({}, 100), QString());
}

TEST(ConversationScopeFrames, OnScreenTinyPaneAndTallChild)
{
    const QRectF visible(0, 0, 800, 600);
    EXPECT_TRUE(isOnScreen(std::nullopt, {}, visible));
    EXPECT_TRUE(isOnScreen(QRectF(5000, 5000, 0, 0), {}, visible));
    EXPECT_TRUE(isOnScreen(QRectF(10, 10, 100, 20), {}, visible));
    EXPECT_FALSE(isOnScreen(QRectF(10, 700, 100, 20), {}, visible));
    const QRectF tiny(10, 10, 100, 1);
    EXPECT_FALSE(isOnScreen(tiny, {}, visible));
    EXPECT_TRUE(isOnScreen(tiny, { QRectF(0, 0, 1, 1), QRectF(0, 5, 300, 30) }, visible));
    EXPECT_FALSE(isOnScreen(tiny, { QRectF(0, 900, 300, 30) }, visible));

    EXPECT_TRUE(isTinyFrame(tiny));
    EXPECT_FALSE(isTinyFrame(QRectF(0, 0, 0, 0)));
    EXPECT_FALSE(isTinyFrame(QRectF(0, 0, 3, 3)));
    EXPECT_FALSE(isTinyFrame(std::nullopt));

    const QRectF reference(0, 0, 1000, 800);
    EXPECT_EQ(
        paneIndex({ QRectF(0, 0, 200, 800), QRectF(300, 0, 600, 700), QRectF(400, 0, 500, 700) },
            reference, 800),
        1);
    EXPECT_EQ(paneIndex({ QRectF(300, 0, 600, 300) }, reference, 800), std::nullopt);
    EXPECT_EQ(paneIndex({ QRectF(0, 0, 500, 400) }, reference, 800), 0);

    EXPECT_EQ(tallChildIndex({ 10, 470, 700 }, 800), 2);
    EXPECT_EQ(tallChildIndex({ 10, 480, 700 }, 800), 1);
    EXPECT_EQ(tallChildIndex({ 480, 900 }, 800), 0);
    EXPECT_EQ(tallChildIndex({ 10, 20 }, 800), 1);
    EXPECT_EQ(tallChildIndex({}, 800), std::nullopt);
}

TEST(ConversationScopeSpeaker, SideOfThePane)
{
    const QRectF pane(100, 0, 1000, 800);
    EXPECT_EQ(speakerTag(QRectF(120, 0, 300, 40), pane), leftTag);
    EXPECT_EQ(speakerTag(QRectF(780, 0, 300, 40), pane), rightTag);
    EXPECT_EQ(speakerTag(QRectF(500, 0, 300, 40), pane), QString()); // centred
    EXPECT_EQ(speakerTag(QRectF(100, 0, 800, 40), pane), QString()); // pane-wide
    EXPECT_EQ(speakerTag(std::nullopt, pane), QString());
    EXPECT_EQ(speakerTag(QRectF(0, 0, 10, 10), QRectF(0, 0, 0, 10)), QString());
}

TEST(ConversationScopeClean, ChatMessageTitles)
{
    struct Case
    {
        std::optional<QString> title;
        std::optional<std::pair<QString, bool>> expected;
    };
    using P = std::pair<QString, bool>;
    const Case cases[] = {
        { "Anna\nSee you at 8\nReceived at 10:02", P { "Anna: See you at 8", false } },
        { "Seen\nMe\n  Sure thing \t\nsecond line\nSent at 10:05\nReactions: 👍",
            P { "Me: Sure thing\nsecond line", true } },
        { "Bob\nVoice message, 0:12\nlistened\nReceived edited at 9:00",
            P { "Bob: [Voice message, 0:12] listened", false } },
        { "Bob\nHi\nRead", std::nullopt },
        { "Bob\nReceived at 9:00", std::nullopt },
        { "Bob\nhi\nreceived at 9:00", std::nullopt },
        { "Reactions: x", std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(clean(c.title), c.expected) << c.title.value_or("<none>").toStdString();
}

TEST(ConversationScopeText, PrivateUseTimeStampsAndLines)
{
    EXPECT_EQ(stripPrivateUse(QStringLiteral("\uE001Send\U000F0001 now")), "Send now");
    EXPECT_EQ(cleanText(QStringLiteral(" \uF8FF\n")), std::nullopt);
    EXPECT_EQ(cleanText(QStringLiteral(" a\uE000b ")), "ab");

    EXPECT_TRUE(isTimeStamp("10:45"));
    EXPECT_TRUE(isTimeStamp("Today 9.30"));
    EXPECT_FALSE(isTimeStamp("Yesterday 10:45"));
    EXPECT_FALSE(isTimeStamp("10:4"));

    EXPECT_EQ(
        ownLines("[right] ok sure\n[left] hi there\n[right] 10:45\n[right]  x\n\n[right]  done!"),
        (QStringList { "ok sure", "done!" }));
    EXPECT_EQ(
        chatLines("\u27E6on screen now\u27E7\n[left] Anna Smith: ok\n[right] A B C D: see you "
                  "soon\n[left] Bob: sounds good to me\n11:30 am\n[right] Me: 12:00 ok"),
        (QStringList { "A B C D: see you soon", "sounds good to me" }));
    EXPECT_EQ(mailLines("> >  Thanks for the notes\nOn Mon, Ann wrote:\nSubject: plans\nFROM: x@y\n"
                        "----- Original Message -----\r\nBest,\r\nJo\n-"),
        (QStringList { "Thanks for the notes", "Best,", "Jo" }));
}

TEST(ConversationScopeStyle, OwnLinesWhenTheyAreEnoughToJudge)
{
    QString many;
    for (int i = 0; i < 8; ++i)
        many += QStringLiteral(
            "[right] sounds good see you later tonight ok\n[left] Anna: sure thing\n");
    EXPECT_EQ(styleSamples(many, std::nullopt).size(), 8);
    EXPECT_EQ(styleSamples(many, std::nullopt).first(), "sounds good see you later tonight ok");

    const QString few = QStringLiteral("[right] ok then\n[left] Anna: see you there");
    EXPECT_EQ(styleSamples(few, QStringLiteral("Hi Anna,\n> old line\nBest")),
        (QStringList { "ok then", "see you there", "Hi Anna,", "old line", "Best" }));
}
