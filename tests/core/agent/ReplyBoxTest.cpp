#include "core/agent/ReplyBox.h"

#include <gtest/gtest.h>

using namespace lumavert;
using ReplyBox::Field;

namespace {

Field field(const char* role, const char* label, QRectF frame = {},
    std::optional<QString> subrole = std::nullopt)
{
    return Field { QString::fromUtf8(role), std::move(subrole), QString::fromUtf8(label), frame };
}

} // namespace

TEST(ReplyBox, Candidates)
{
    struct Case
    {
        std::optional<Field> field;
        bool candidate;
    };
    const Case cases[] = {
        { std::nullopt, false },
        { field("AXTextArea", "Type a message"), true },
        { field("AXTextField", ""), true },
        { field("AXComboBox", "To"), true },
        { field("AXButton", "Send message"), false },
        { field("AXTextField", "Search or start a message"), false },
        { field("AXTextField", "Message", {}, QString("AXSearchField")), false },
        { field("AXTextField", "Message", {}, QString("AXSecureTextField")), false },
        { field("AXTextField", "Message", {}, QString("AXOther")), true },
        { field("AXTextField", "Enter URL"), false },
        { field("AXTextArea", "جستجو"), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyBox::isCandidate(c.field), c.candidate)
            << (c.field ? c.field->label.toStdString() : "none");
}

TEST(ReplyBox, ScoresAndBestField)
{
    EXPECT_EQ(ReplyBox::fieldScore(3, field("AXTextField", "", QRectF(0, 400, 100, 50))),
        std::make_pair(3, 10.0 + 0.5));
    EXPECT_EQ(ReplyBox::fieldScore(0, field("AXTextArea", "Write a reply", QRectF(0, 0, 600, 600))),
        std::make_pair(0, 100.0 + 10 + 30));
    EXPECT_EQ(
        ReplyBox::fieldScore(0, field("AXTextArea", "Write", QRectF(0, 0, 2000, 2000))).second,
        140.0);

    struct Case
    {
        const char* name;
        std::vector<Field> fields;
        std::optional<int> best;
    };
    const Case cases[] = {
        { "no fields", {}, std::nullopt },
        { "no candidates",
            { field("AXButton", "Send"), field("AXTextField", "Password"),
                field("AXTextField", "x", {}, QString("AXSecureTextField")) },
            std::nullopt },
        { "message words win",
            { field("AXTextField", "Subject", QRectF(0, 800, 400, 30)),
                field("AXTextField", "Nachricht schreiben", QRectF(0, 100, 400, 30)) },
            1 },
        { "lower on screen wins",
            { field("AXTextField", "", QRectF(0, 100, 10, 10)),
                field("AXTextField", "", QRectF(0, 900, 10, 10)) },
            1 },
        { "a text area beats a text field",
            { field("AXTextField", "Reply", QRectF(0, 500, 300, 40)),
                field("AXTextArea", "Reply", QRectF(0, 500, 300, 40)) },
            1 },
        { "equal scores keep the first",
            { field("AXButton", "Send"), field("AXTextField", "Reply", QRectF(0, 500, 300, 40)),
                field("AXTextField", "Reply", QRectF(0, 500, 300, 40)) },
            1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyBox::bestField(c.fields), c.best) << c.name;
}
