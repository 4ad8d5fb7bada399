#include "app/ask/FocusedField.h"

#include "tests/app/ask/FakeChatWindow.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Role = Accessibility::Role;
using Range = Accessibility::Range;
using Span = TextHighlight::Span;

constexpr qint32 pid = test::FakeChatWindow::pid;

// Selections that an editor moves on by itself: every range asked for lands one unit later.
class DriftingSelection final : public TextSelection
{
public:
    DriftingSelection(std::shared_ptr<FakeAccessibility> tree, std::shared_ptr<TextSelection> inner)
        : m_tree(std::move(tree))
        , m_inner(std::move(inner))
    {
    }
    bool select(const Element& element, Range range, Timeout timeout) override
    {
        if (range.length > 0)
            range.location += 1;
        return m_inner->select(element, range, timeout);
    }
    bool focus(const Element& e, Timeout t) override { return m_inner->focus(e, t); }
    std::optional<QRectF> bounds(const Element& e, Range r, Timeout t) override
    {
        return m_inner->bounds(e, r, t);
    }
    std::optional<QString> text(const Element& e, Range r, Timeout t) override
    {
        return m_inner->text(e, r, t);
    }
    std::optional<Range> lineAt(const Element& e, int i, Timeout t) override
    {
        return m_inner->lineAt(e, i, t);
    }
    std::optional<Primary> primary(Timeout t) override { return m_inner->primary(t); }
    bool activate(qint32 p) override { return m_inner->activate(p); }
    std::optional<QPointF> pointer() override { return m_inner->pointer(); }
    std::optional<Element> elementAt(QPointF p, Timeout t) override
    {
        return m_inner->elementAt(p, t);
    }
    std::optional<int> indexAt(const Element& e, QPointF p, Timeout t) override
    {
        return m_inner->indexAt(e, p, t);
    }

private:
    std::shared_ptr<FakeAccessibility> m_tree;
    std::shared_ptr<TextSelection> m_inner;
};

// A text area of another application, focused, with its caret where the test puts it.
class FocusedFieldTest : public ::testing::Test
{
protected:
    void build(const QString& text, int caret, Role role = Role::textArea)
    {
        window = std::make_unique<test::FakeChatWindow>(QStringLiteral("Mail"),
            std::vector<test::FakeChatWindow::Row> {
                { QStringLiteral("field"), QStringLiteral("window"), role, QStringLiteral("Body"),
                    QRectF(10, 10, 900, 600), text } });
        window->reader->update(QStringLiteral("field"),
            [&](FakeAccessibilityReader::Node& node) { node.text = text; });
        window->node(QStringLiteral("field")).selection = Range { caret, 0 };
        window->focus(QStringLiteral("field"));
    }

    FocusedField field(std::shared_ptr<TextSelection> selection = nullptr)
    {
        return FocusedField(
            { window->accessibility, window->reader, selection ? selection : window->selection,
                window->workspace, nullptr, nullptr, &window->clock });
    }

    std::optional<FocusedField::DraftSelection> replace(
        const QString& from, const QString& to, bool textAfterSeen, FocusedField reads)
    {
        return window->run(reads.replaceDraftInField(from, to, pid, textAfterSeen))
            .value_or(std::nullopt);
    }

    Range selection() const { return *window->node(QStringLiteral("field")).selection; }

    std::unique_ptr<test::FakeChatWindow> window;
    test::LogLines lines;
};

TEST_F(FocusedFieldTest, theNamedDraftIsSelectedWhenItIsTheOnlyOneOrHoldsTheCaret)
{
    const QString twice
        = QStringLiteral("Hi Ann, see you Friday. Bye\n\nHi Bob, see you then. Bye");
    struct Case
    {
        const char* name;
        QString text;
        int caret;
        QString from;
        QString to;
        bool textAfterSeen;
        std::optional<Span> selected;
        QString logged;
    };
    const Case cases[] = {
        { "two hits, caret in the second", twice, 40, QStringLiteral("Hi"), QStringLiteral("Bye"),
            false, Span { 29, 25 }, QStringLiteral("replace: selected 29+25 of 54, caret was 40") },
        { "two hits, caret in the first, text after seen", twice, 3, QStringLiteral("Hi"),
            QStringLiteral("Bye"), true, Span { 0, 27 },
            QStringLiteral("replace: selected 0+27 of 54, caret was 3") },
        { "two hits, caret in neither", twice, 28, QStringLiteral("Hi"), QStringLiteral("Bye"),
            true, std::nullopt, QStringLiteral("replace: draft not found (field 54 chars)") },
        { "an unseen tail", twice, 3, QStringLiteral("Hi Ann"), QStringLiteral("Friday."), false,
            std::nullopt,
            QStringLiteral("replace: the draft named stops before text the AI never saw") },
        { "the tail was seen", twice, 3, QStringLiteral("Hi Ann"), QStringLiteral("Friday."), true,
            Span { 0, 23 }, QStringLiteral("replace: selected 0+23 of 54, caret was 3") },
        { "other spacing matches", twice, 40, QStringLiteral("Hi\tBob,  see"),
            QStringLiteral("then.\nBye"), false, Span { 29, 25 },
            QStringLiteral("replace: selected 29+25 of 54, caret was 40") },
        { "other punctuation does not", twice, 40, QStringLiteral("Hi Bob;"), QStringLiteral("Bye"),
            false, std::nullopt, QStringLiteral("replace: draft not found (field 54 chars)") },
        // Offsets count UTF-16 units: the emoji with its skin tone is four.
        { "after an emoji", QString::fromUtf8("👋🏽 Hi Ann, ok. Bye"), 8, QStringLiteral("Hi"),
            QStringLiteral("Bye"), false, Span { 5, 15 },
            QStringLiteral("replace: selected 5+15 of 20, caret was 8") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.text, c.caret);
        lines.clear();
        const auto chosen = replace(c.from, c.to, c.textAfterSeen, field());
        ASSERT_EQ(chosen.has_value(), c.selected.has_value());
        if (chosen) {
            EXPECT_EQ(chosen->span, *c.selected);
            EXPECT_EQ(chosen->text, c.text.mid(c.selected->location, c.selected->length));
            EXPECT_EQ(selection(), (Range { int(c.selected->location), int(c.selected->length) }));
        } else {
            EXPECT_EQ(selection(), (Range { c.caret, 0 }));
        }
        EXPECT_TRUE(lines.lines().contains(c.logged)) << lines.lines().join('\n').toStdString();
    }
}

TEST_F(FocusedFieldTest, aSelectionTheAppDoesNotKeepIsPutBack)
{
    build(QStringLiteral("Hi Ann, see you. Bye"), 4);
    const auto drifting
        = std::make_shared<DriftingSelection>(window->accessibility, window->selection);
    EXPECT_FALSE(replace(QStringLiteral("Hi"), QStringLiteral("Bye"), false, field(drifting)));
    EXPECT_EQ(selection(), (Range { 4, 0 }));
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("replace: asked for 0+20, got 1+20")));
}

TEST_F(FocusedFieldTest, withoutAFocusedFieldNothingIsSelected)
{
    build(QStringLiteral("Hi. Bye"), 0);
    window->accessibility->setFocused(std::nullopt);
    EXPECT_FALSE(replace(QStringLiteral("Hi"), QStringLiteral("Bye"), true, field()));
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("replace: no focused field")));
}

TEST_F(FocusedFieldTest, aDocumentIsReadOnlyFromALongFieldAndNeverFromAPasswordField)
{
    struct Case
    {
        const char* name;
        int length;
        Role role;
        std::optional<int> read;
    };
    const Case cases[] = {
        { "4000 characters", 4000, Role::textArea, std::nullopt },
        { "4001 characters", 4001, Role::textArea, 4001 },
        { "50000 characters", 50000, Role::textArea, 40000 },
        { "a password field", 50000, Role::passwordText, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(QString(c.length, QLatin1Char('w')), 0, c.role);
        const auto document = field().readDocument(pid);
        ASSERT_EQ(document.has_value(), c.read.has_value());
        if (document) {
            EXPECT_EQ(document->size(), *c.read);
        }
    }
}

TEST_F(FocusedFieldTest, theSelectionAndAJustTypedTextAreOutlinedLineByLine)
{
    build(QStringLiteral("first line\nsecond one\nthird"), 0);
    window->selection->setGrid(
        test::FakeChatWindow::element(QStringLiteral("field")), { QPointF(20, 20), 10, 20 });
    const QList<QRectF> screens { QRectF(0, 0, 1920, 1080) };

    window->node(QStringLiteral("field")).selection = Range { 6, 10 };
    const auto selected = field().readSelectionLines(pid, screens);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], QRectF(80, 20, 40, 20));
    EXPECT_EQ(selected[1], QRectF(20, 40, 50, 20));

    window->node(QStringLiteral("field")).selection = Range { 6, 0 };
    EXPECT_TRUE(field().readSelectionLines(pid, screens).empty());

    // The caret after "second one": the words just typed before it.
    window->node(QStringLiteral("field")).selection = Range { 21, 0 };
    const auto typed = field().insertedTextLines(QStringLiteral("second one"), pid, screens);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0], QRectF(20, 40, 100, 20));
}

} // namespace
} // namespace lumavert
