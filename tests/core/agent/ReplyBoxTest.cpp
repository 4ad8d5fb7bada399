#include "core/agent/ReplyBox.h"

#include <gtest/gtest.h>

using namespace lumavert;
using ReplyBox::Field;

namespace {

using Role = Accessibility::Role;

Field field(Role role, const char* label, QRectF frame = {})
{
    return Field { role, QString::fromUtf8(label), frame };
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
        { field(Role::textArea, "Type a message"), true },
        { field(Role::textField, ""), true },
        { field(Role::comboBox, "To"), true },
        { field(Role::button, "Send message"), false },
        { field(Role::textField, "Search or start a message"), false },
        { field(Role::searchField, "Message"), false },
        { field(Role::passwordText, "Message"), false },
        { field(Role::textField, "Message"), true },
        { field(Role::textField, "Enter URL"), false },
        { field(Role::textArea, "جستجو"), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyBox::isCandidate(c.field), c.candidate)
            << (c.field ? c.field->label.toStdString() : "none");
}

TEST(ReplyBox, ScoresAndBestField)
{
    EXPECT_EQ(ReplyBox::fieldScore(3, field(Role::textField, "", QRectF(0, 400, 100, 50))),
        std::make_pair(3, 10.0 + 0.5));
    EXPECT_EQ(
        ReplyBox::fieldScore(0, field(Role::textArea, "Write a reply", QRectF(0, 0, 600, 600))),
        std::make_pair(0, 100.0 + 10 + 30));
    EXPECT_EQ(
        ReplyBox::fieldScore(0, field(Role::textArea, "Write", QRectF(0, 0, 2000, 2000))).second,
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
            { field(Role::button, "Send"), field(Role::textField, "Password"),
                field(Role::passwordText, "x") },
            std::nullopt },
        { "message words win",
            { field(Role::textField, "Subject", QRectF(0, 800, 400, 30)),
                field(Role::textField, "Nachricht schreiben", QRectF(0, 100, 400, 30)) },
            1 },
        { "lower on screen wins",
            { field(Role::textField, "", QRectF(0, 100, 10, 10)),
                field(Role::textField, "", QRectF(0, 900, 10, 10)) },
            1 },
        { "a text area beats a text field",
            { field(Role::textField, "Reply", QRectF(0, 500, 300, 40)),
                field(Role::textArea, "Reply", QRectF(0, 500, 300, 40)) },
            1 },
        { "equal scores keep the first",
            { field(Role::button, "Send"), field(Role::textField, "Reply", QRectF(0, 500, 300, 40)),
                field(Role::textField, "Reply", QRectF(0, 500, 300, 40)) },
            1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyBox::bestField(c.fields), c.best) << c.name;
}
