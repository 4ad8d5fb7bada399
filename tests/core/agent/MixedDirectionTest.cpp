#include "core/agent/MixedDirection.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

const QString lrm = QString(QChar(0x200E));
const QString rlm = QString(QChar(0x200F));
const QString lri = QString(QChar(0x2066));
const QString rli = QString(QChar(0x2067));
const QString pdi = QString(QChar(0x2069));

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(MixedDirection, DirectionOfAText)
{
    struct Case
    {
        QString text;
        bool rightToLeft;
    };
    const Case cases[] = {
        { "", false },
        { "123 !?", false },
        { u("سلام"), true },
        { u("سلام ab"), true },
        { u("سل ab"), false }, // a tie
        { u("ab سلام دنیا"), true },
        { u("۱۲۳۴ ab"), false }, // Arabic digits are not counted
        { u("Hi שלום"), true },
        { u("Hello שלום"), false },
        { u("Hello, world"), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixedDirection::isRightToLeft(c.text), c.rightToLeft) << c.text.toStdString();
}

TEST(MixedDirection, IsolatesRunsOfTheOtherDirection)
{
    struct Case
    {
        QString text;
        bool rightToLeft;
        QString expected;
    };
    const Case cases[] = {
        { "", false, lrm },
        { "", true, rlm },
        // A time before a Latin name joins its run; spaces before it stay outside.
        { u("جلسه در ساعت 10:30 Google Meet بود"), true,
            rlm + u("جلسه در ساعت ") + lri + "10:30 Google Meet" + pdi + u(" بود") },
        { u("I said سلام today"), false, lrm + "I said " + rli + u("سلام") + pdi + " today" },
        // No backwards widening in a left-to-right paragraph.
        { u("at 10:30 سلام"), false, lrm + "at 10:30 " + rli + u("سلام") + pdi },
        { u("من VS Code دارم"), true, rlm + u("من ") + lri + "VS Code" + pdi + u(" دارم") },
        { u("ساعت 10:30 است"), true, rlm + u("ساعت 10:30 است") },
        { u("ab سل cd"), true, rlm + lri + "ab" + pdi + u(" سل ") + lri + "cd" + pdi },
        // Neutrals between two Latin words keep them in one run.
        { u("ab 12 cd سل"), true, rlm + lri + "ab 12 cd" + pdi + u(" سل") },
        { u("سل ab, 3 cd"), true, rlm + u("سل ") + lri + "ab, 3 cd" + pdi },
        { u("سل 😀 ab"), true, rlm + u("سل 😀 ") + lri + "ab" + pdi },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixedDirection::isolated(c.text, c.rightToLeft), c.expected)
            << c.text.toStdString();
}
