#include "app/ask/ReplyTarget.h"

#include "tests/app/ask/FakeChatWindow.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Role = Accessibility::Role;
using Row = test::FakeChatWindow::Row;

// Records where the arrow was sent, and lasts its duration on the fake clock.
class RecordingArrow final : public ReplyTarget::Arrow
{
public:
    explicit RecordingArrow(Clock& clock)
        : m_clock(clock)
    {
    }

    QCoro::Task<> fly(
        std::optional<QPointF> from, QPointF to, std::chrono::milliseconds duration) override
    {
        flights.push_back({ from, to });
        if (lasts)
            co_await m_clock.sleep(duration);
        ++landed;
    }

    std::vector<std::pair<std::optional<QPointF>, QPointF>> flights;
    int landed = 0;
    bool lasts = true;

private:
    Clock& m_clock;
};

// A field of the window, editable over accessibility.
struct Field
{
    QString key;
    Role role;
    QString label;
    QRectF frame;
};

// The call's answer when no reply box was found or it took no focus (the outer optional: the
// call ended).
const std::optional<std::optional<bool>> noBox { std::optional<bool>() };

class ReplyTargetTest : public ::testing::Test
{
protected:
    void build(const std::vector<Field>& fields, const QString& focused = {})
    {
        std::vector<Row> rows { { QStringLiteral("list"), QStringLiteral("window"), Role::list,
            QString(), QRectF(0, 50, 300, 700) } };
        for (const Field& field : fields)
            rows.push_back({ field.key, QStringLiteral("window"), field.role, field.label,
                field.frame, QString() });
        window = std::make_unique<test::FakeChatWindow>(QStringLiteral("Telegram"), rows);
        for (const Field& field : fields)
            window->reader->update(
                field.key, [](FakeAccessibilityReader::Node& node) { node.editableText = true; });
        if (!focused.isEmpty())
            window->reader->update(QStringLiteral("app"),
                [&](FakeAccessibilityReader::Node& app) { app.focusedElement = focused; });
        arrow = std::make_shared<RecordingArrow>(window->clock);
    }

    std::optional<std::optional<bool>> focus()
    {
        ReplyTarget target({ window->reader, arrow, &window->clock });
        return window->run(target.focusReplyBox(test::FakeChatWindow::pid));
    }

    std::optional<QString> focusedKey()
    {
        const auto application
            = window->reader->application(test::FakeChatWindow::pid, ReplyTarget::timeout);
        const auto element = window->reader->focusedElement(*application, ReplyTarget::timeout);
        if (!element)
            return std::nullopt;
        return element->path.mid(1);
    }

    std::unique_ptr<test::FakeChatWindow> window;
    std::shared_ptr<RecordingArrow> arrow;
};

const QRectF composeFrame(400, 740, 580, 40);
const Field search { QStringLiteral("search"), Role::textField, QStringLiteral("Search"),
    QRectF(10, 10, 280, 30) };
const Field compose { QStringLiteral("compose"), Role::textArea, QStringLiteral("Write a message"),
    composeFrame };

TEST_F(ReplyTargetTest, theFocusAlreadyInTheMessageBoxStaysWithNoArrow)
{
    build({ search, compose }, compose.key);
    EXPECT_EQ(focus(), std::optional(std::optional(false)));
    EXPECT_TRUE(arrow->flights.empty());
    EXPECT_EQ(focusedKey(), compose.key);
}

// From a search field (or nowhere) the walk finds the message box, never the search field,
// moves the focus there and flies the arrow from the pointer to the box's left end.
TEST_F(ReplyTargetTest, theFocusMovesFromTheSearchFieldToTheMessageBoxAndTheArrowFliesThere)
{
    for (const QString& from : { search.key, QString() }) {
        SCOPED_TRACE(from.toStdString());
        build({ search, compose }, from);
        EXPECT_EQ(focus(), std::optional(std::optional(true)));
        EXPECT_EQ(focusedKey(), compose.key);
        ASSERT_EQ(arrow->flights.size(), 1u);
        EXPECT_EQ(arrow->flights.front().first, std::nullopt);
        EXPECT_EQ(arrow->flights.front().second, QPointF(414, 756));
        // The call returns only once the arrow has landed.
        EXPECT_EQ(arrow->landed, 1);
    }
}

TEST_F(ReplyTargetTest, theArrowPointsBelowTheTopOfLowBoxesByHalfTheirHeight)
{
    EXPECT_EQ(ReplyTarget::arrowPoint(QRectF(100, 200, 300, 40)), QPointF(114, 216));
    EXPECT_EQ(ReplyTarget::arrowPoint(QRectF(100, 200, 300, 20)), QPointF(114, 210));
}

TEST_F(ReplyTargetTest, theBoxLabelledAsAReplyWinsOverAnUnlabelledOneHigherUp)
{
    build({ { QStringLiteral("upper"), Role::textArea, QString(), QRectF(400, 100, 580, 300) },
              { QStringLiteral("reply"), Role::textArea, QStringLiteral("Reply"),
                  QRectF(400, 600, 580, 100) } },
        QStringLiteral("list"));
    EXPECT_EQ(focus(), std::optional(std::optional(true)));
    EXPECT_EQ(focusedKey(), QStringLiteral("reply"));
}

// Boxes too small, outside the window, or that are search or password fields are never chosen.
TEST_F(ReplyTargetTest, noFittingBoxGivesNoneAndLeavesTheFocusAlone)
{
    build(
        { search, { QStringLiteral("narrow"), Role::textArea, QString(), QRectF(400, 700, 40, 40) },
            { QStringLiteral("flat"), Role::textArea, QString(), QRectF(400, 700, 300, 12) },
            { QStringLiteral("outside"), Role::textArea, QString(), QRectF(1200, 900, 300, 40) },
            { QStringLiteral("secret"), Role::passwordText, QString(),
                QRectF(400, 500, 300, 40) } },
        search.key);
    EXPECT_EQ(focus(), noBox);
    EXPECT_EQ(focusedKey(), search.key);
    EXPECT_TRUE(arrow->flights.empty());
}

// An application that never reports the box as focused: six checks 30 ms apart, then none.
TEST_F(ReplyTargetTest, aBoxThatNeverTakesTheFocusGivesNoneAfterItsChecks)
{
    build({ search, compose }, search.key);
    window->reader->update(
        compose.key, [](FakeAccessibilityReader::Node& node) { node.refusesFocus = true; });
    arrow->lasts = false;
    const qint64 began = window->clock.monotonicMs();
    EXPECT_EQ(focus(), noBox);
    EXPECT_EQ(focusedKey(), search.key);
    EXPECT_EQ(window->clock.monotonicMs() - began,
        ReplyTarget::focusChecks * ReplyTarget::focusStep.count());
    // The arrow still flew while the focus was asked for.
    EXPECT_EQ(arrow->landed, 1);
}

} // namespace
} // namespace lumavert
