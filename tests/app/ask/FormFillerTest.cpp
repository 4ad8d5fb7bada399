#include "app/ask/FormFiller.h"

#include "core/foundation/SettingsStore.h"
#include "core/foundation/SnippetStore.h"
#include "core/history/SendLedger.h"
#include "core/input/PasteInserter.h"
#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeyEvents.h"
#include "platform/fake/FakeKeySynthesizer.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/app/ask/FormFillFakes.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Node = FakeAccessibilityReader::Node;
using Role = Accessibility::Role;
using Outcome = FormFiller::Outcome;

constexpr qint32 formPid = 4242;
const QRectF windowFrame(100, 100, 800, 600);

// A window of the application `formPid`, built field by field, and a filler over it whose
// typing sets the focused field's text, as an application does.
class FormFillerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        defaults = test::freshDefaults();
        SettingsStore().setUserName(QStringLiteral("Ada Lovelace"));
        SnippetStore::write(
            { Snippet::make(QStringLiteral("my email"), QStringLiteral("ada@example.com")),
                Snippet::make(QStringLiteral("my phone"), QStringLiteral("+31 6 1234 5678")) });
        workspace->add({ formPid, QStringLiteral("org.example.form"), QStringLiteral("Form") });
        workspace->setFrontmost(formPid);
        Node application;
        application.pid = formPid;
        application.role = Role::application;
        application.children = QStringList { QStringLiteral("win") };
        application.focusedWindow = QStringLiteral("win");
        reader->add(QStringLiteral("app"), application);
        Node window;
        window.role = Role::window;
        window.frame = windowFrame;
        window.children = QStringList {};
        reader->add(QStringLiteral("win"), window);
        inserter.onInsert = [this] {
            if (const auto key = focusedKey())
                reader->update(*key, [&](Node& node) {
                    node.text = node.text.value_or(QString()) + inserter.calls.back().text;
                });
        };
        keys->onKeyDown = [this](const KeySynthesizer::Key& key, KeySynthesizer::Modifiers) {
            // Ctrl+A selects everything; the next key deletes it.
            if (key == KeySynthesizer::Key::backspace())
                if (const auto focused = focusedKey())
                    reader->update(*focused, [](Node& node) { node.text = QString(); });
        };
    }

    // A writable empty text field at `frame`, named `label`, as the next child of `parent`.
    FakeAccessibilityReader::Element addField(const QString& key, const QString& label,
        QRectF frame, const std::function<void(Node&)>& change = {},
        const QString& parent = QStringLiteral("win"))
    {
        Node node;
        node.role = Role::textField;
        if (!label.isEmpty())
            node.name = label;
        node.frame = frame;
        node.text = QString();
        node.states = AccessibilityReader::States { true, false, true, false };
        node.editableText = true;
        if (change)
            change(node);
        reader->update(parent,
            [&](Node& owner) { owner.children = owner.children.value_or(QStringList {}) << key; });
        return reader->add(key, node);
    }
    // Field `i` of a column, 40 pixels apart.
    QRectF row(int i) const { return QRectF(150, 150 + 40 * i, 300, 24); }

    std::optional<QString> focusedKey()
    {
        const auto app = reader->application(formPid, std::chrono::milliseconds(50));
        const auto focused
            = app ? reader->focusedElement(*app, std::chrono::milliseconds(50)) : std::nullopt;
        if (!focused)
            return std::nullopt;
        return focused->path.mid(1);
    }
    QString textOf(const QString& key)
    {
        return reader->text(FakeAccessibilityReader::element(key), 0, -1, {}).value_or(QString());
    }

    FormFiller makeFiller()
    {
        FormFiller::Dependencies dependencies;
        dependencies.reader = reader;
        dependencies.workspace = workspace;
        dependencies.keyEvents = keyboard;
        dependencies.inserter = &inserter;
        dependencies.paster = &paster;
        dependencies.overlay = &overlay;
        dependencies.clock = &clock;
        dependencies.detachCalls = false;
        return FormFiller(dependencies);
    }

    Outcome fill(FormFiller& filler, std::optional<QString> reply,
        QString spoken = QStringLiteral("fill this in for me"))
    {
        if (reply)
            model->answers.push_back(*reply);
        std::optional<Outcome> outcome;
        QObject listener;
        QObject::connect(&filler, &FormFiller::statusChanged, &listener,
            [this](std::optional<QString> text) { statuses << text.value_or(QString()); });
        QObject::connect(&filler, &FormFiller::progressChanged, &listener,
            [this](std::optional<double> share) { shares.push_back(share.value_or(-1)); });
        auto run = [&]() -> QCoro::Task<> {
            outcome = co_await filler.fill(formPid, spoken, model, SendScope(ledger));
        };
        auto task = run();
        while (!outcome && clock.advanceToNextSleeper()) { }
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(Outcome {});
    }

    std::optional<std::pair<int, int>> undo(FormFiller& filler)
    {
        std::optional<std::optional<std::pair<int, int>>> result;
        auto run = [&]() -> QCoro::Task<> { result = co_await filler.undoFill(); };
        auto task = run();
        while (!result && clock.advanceToNextSleeper()) { }
        EXPECT_TRUE(result.has_value());
        return result.value_or(std::nullopt);
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> defaults;
    FakeClock clock;
    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeKeyEvents> keyboard = std::make_shared<FakeKeyEvents>();
    std::shared_ptr<FakeKeySynthesizer> keys = std::make_shared<FakeKeySynthesizer>();
    PasteInserter paster { std::make_shared<FakePasteboard>(), keys, clock };
    test::FakeInserter inserter;
    test::RecordingOverlay overlay;
    std::shared_ptr<test::FormModel> model = std::make_shared<test::FormModel>();
    std::shared_ptr<SendLedger> ledger = std::make_shared<SendLedger>();
    QStringList statuses;
    std::vector<double> shares;
};

TEST_F(FormFillerTest, theWalkKeepsOnlyEmptyWritableLabelledFieldsInsideTheWindow)
{
    // Each case: one field beside an ordinary one ("Keep"); whether it is collected.
    const struct
    {
        const char* what;
        QString label;
        QRectF frame;
        std::function<void(Node&)> change;
        bool collected;
    } cases[] = {
        { "an ordinary field", QStringLiteral("City"), row(1), {}, true },
        { "20 wide", QStringLiteral("City"), QRectF(150, 190, 20, 24), {}, false },
        { "10 high", QStringLiteral("City"), QRectF(150, 190, 300, 10), {}, false },
        { "21 by 11", QStringLiteral("City"), QRectF(150, 190, 21, 11), {}, true },
        { "centre outside the window", QStringLiteral("City"), QRectF(850, 190, 200, 24), {},
            false },
        { "no label at all", QString(), row(1), {}, false },
        { "only a placeholder", QString(), row(1),
            [](Node& n) {
                n.attributes = QHash<QString, QString> { { QStringLiteral("placeholder-text"),
                    QStringLiteral("City") } };
            },
            true },
        { "only a description", QString(), row(1),
            [](Node& n) { n.description = QStringLiteral("City"); }, true },
        { "a search field", QStringLiteral("City"), row(1),
            [](Node& n) { n.role = Role::searchField; }, false },
        { "already holding text", QStringLiteral("City"), row(1),
            [](Node& n) { n.text = QStringLiteral("Paris"); }, false },
        { "holding only blanks", QStringLiteral("City"), row(1),
            [](Node& n) { n.text = QStringLiteral(" \n\t"); }, true },
        { "disabled", QStringLiteral("City"), row(1), [](Node& n) { n.states->enabled = false; },
            false },
        { "not editable", QStringLiteral("City"), row(1),
            [](Node& n) { n.states->editable = false; }, false },
        { "without edited text", QStringLiteral("City"), row(1),
            [](Node& n) { n.editableText = false; }, false },
        { "states unreadable", QStringLiteral("City"), row(1), [](Node& n) { n.states.reset(); },
            true },
        { "frame unreadable", QStringLiteral("City"), row(1), [](Node& n) { n.frame.reset(); },
            false },
    };
    for (const auto& c : cases) {
        SetUp();
        reader->update(QStringLiteral("win"), [](Node& n) { n.children = QStringList {}; });
        addField(QStringLiteral("keep"), QStringLiteral("Keep"), row(0));
        addField(QStringLiteral("case"), c.label, c.frame, c.change);
        FormFiller filler = makeFiller();
        const FormFiller::Form form = filler.readForm(formPid);
        EXPECT_EQ(form.fields.size(), c.collected ? 2u : 1u) << c.what;
        EXPECT_EQ(form.window, windowFrame);
    }
}

TEST_F(FormFillerTest, theWalkNamesFieldsByTheirLabelElementAndReadsInPageOrder)
{
    // A group holding a label and its field; the field's name is empty.
    Node group;
    group.role = Role::group;
    group.children = QStringList {};
    reader->add(QStringLiteral("group"), group);
    reader->update(QStringLiteral("win"), [](Node& n) { n.children = QStringList { "group" }; });
    Node label;
    label.role = Role::staticText;
    label.name = QStringLiteral("  E-mail  ");
    reader->add(QStringLiteral("label"), label);
    addField(
        QStringLiteral("mail"), QString(), row(0),
        [](Node& n) { n.labelledBy = QStringList { QStringLiteral("label") }; },
        QStringLiteral("group"));
    // Tops 3 apart read left to right; 5 apart, top to bottom.
    addField(QStringLiteral("right"), QStringLiteral("Right"), QRectF(500, 300, 200, 24));
    addField(QStringLiteral("left"), QStringLiteral("Left"), QRectF(150, 303, 200, 24));
    addField(QStringLiteral("lower"), QStringLiteral("Lower"), QRectF(100, 405, 200, 24));
    addField(QStringLiteral("upper"), QStringLiteral("Upper"), QRectF(600, 400, 200, 24));
    FormFiller filler = makeFiller();
    const FormFiller::Form form = filler.readForm(formPid);
    QStringList labels;
    for (const auto& field : form.fields)
        labels << field.label;
    EXPECT_EQ(labels, (QStringList { "E-mail", "Left", "Right", "Upper", "Lower" }));
}

TEST_F(FormFillerTest, thePasswordRoleIsSecureWhateverItsLabelAndNeverCountsAsAField)
{
    addField(QStringLiteral("secret"), QStringLiteral("Name"), row(0),
        [](Node& n) { n.role = Role::passwordText; });
    FormFiller filler = makeFiller();
    const FormFiller::Form form = filler.readForm(formPid);
    EXPECT_TRUE(form.fields.empty());
    ASSERT_EQ(form.secure.size(), 1u);
    EXPECT_EQ(form.secure.front().label, QStringLiteral("Name"));

    const Outcome outcome = fill(filler, QStringLiteral("{\"1\": \"Ada Lovelace\"}"));
    EXPECT_EQ(outcome,
        Outcome(FormFiller::NotFilled { QStringLiteral(
            "There's no empty field on screen. Scroll to the form and ask again.") }));
    EXPECT_TRUE(model->prompts.isEmpty());
    EXPECT_TRUE(inserter.calls.empty());
    EXPECT_TRUE(overlay.calls.isEmpty()) << "the overlay is never shown";
}

TEST_F(FormFillerTest, theFortyFirstFieldIsNotCollectedAndTheWalkKeepsItsBounds)
{
    // Children are visited last first: the 41 fields are met bottom up.
    for (int i = 0; i < 41; ++i)
        addField(QStringLiteral("f%1").arg(i), QStringLiteral("Field %1").arg(i),
            QRectF(150, 110 + 14 * i, 300, 12));
    FormFiller filler = makeFiller();
    const FormFiller::Form form = filler.readForm(formPid);
    ASSERT_EQ(form.fields.size(), 40u);
    EXPECT_EQ(form.fields.front().label, QStringLiteral("Field 1")) << "Field 0 came 41st";
    EXPECT_EQ(form.fields.back().label, QStringLiteral("Field 40"));
    for (const auto timeout : reader->timeouts())
        EXPECT_EQ(timeout, FormFiller::callTimeout);

    // Half a second of walking ends it, whatever is left.
    int calls = 0;
    reader->onCall = [&](const AccessibilityReader::Element&) {
        if (++calls % 10 == 0)
            clock.advance(std::chrono::milliseconds(60));
    };
    const FormFiller::Form slow = filler.readForm(formPid);
    EXPECT_LT(slow.fields.size(), 40u);
    EXPECT_GT(slow.fields.size(), 0u);
}

TEST_F(FormFillerTest, fillsGroundedValuesInReadingOrderAndCountsSecureFieldsInTheTotal)
{
    addField(QStringLiteral("name"), QStringLiteral("Name"), row(0));
    addField(QStringLiteral("mail"), QStringLiteral("E-mail"), row(1));
    addField(QStringLiteral("phone"), QStringLiteral("Phone"), row(2));
    addField(QStringLiteral("card"), QStringLiteral("Card number"), row(3));
    addField(QStringLiteral("pw"), QStringLiteral("Choose one"), row(4),
        [](Node& n) { n.role = Role::passwordText; });
    FormFiller filler = makeFiller();
    // The card field's answer is dropped whatever the model says; so is an invented one.
    const Outcome outcome = fill(filler,
        QStringLiteral("Sure: {\"1\": \"Ada Lovelace\", \"2\": \"ada@example.com\", "
                       "\"3\": \"+31 6 1234 5678\", \"4\": \"4111 1111 1111 1111\"}"));
    EXPECT_EQ(outcome,
        Outcome(
            FormFiller::Filled { QStringLiteral("Filled 3 of 5. Nothing's been sent."), false }));
    EXPECT_EQ(textOf(QStringLiteral("name")), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(textOf(QStringLiteral("mail")), QStringLiteral("ada@example.com"));
    EXPECT_EQ(textOf(QStringLiteral("phone")), QStringLiteral("+31 6 1234 5678"));
    EXPECT_EQ(textOf(QStringLiteral("card")), QString());
    EXPECT_EQ(textOf(QStringLiteral("pw")), QString());
    ASSERT_EQ(inserter.calls.size(), 3u);
    EXPECT_EQ(inserter.calls.front().context.targetPID, formPid);
    EXPECT_EQ(inserter.calls.front().context.targetAppBundleID, QStringLiteral("org.example.form"));

    // The prompt names neither the card nor the password field; the request is recorded.
    ASSERT_EQ(model->prompts.size(), 1);
    EXPECT_FALSE(model->prompts.front().contains(QStringLiteral("Card")));
    EXPECT_FALSE(model->prompts.front().contains(QStringLiteral("Choose one")));
    ASSERT_EQ(model->sends.size(), 1u);
    EXPECT_EQ(model->sends.front().ledger, ledger);
    const SendContext sent = model->sends.front().context.value_or(SendContext {});
    EXPECT_EQ(sent.purpose, QStringLiteral("agent form"));
    EXPECT_EQ(sent.textWords, 5);
    EXPECT_EQ(sent.screenChars, QStringLiteral("NameE-mailPhoneCard number").size());

    EXPECT_EQ(overlay.calls,
        (QStringList { "find 4242", "show on top", "lock", "lock", "box", "fade 1", "box", "fade 2",
            "box", "fade 3", "hide" }));
    EXPECT_EQ(overlay.positions, (std::vector<double> { 0, 0.5, 1 }));
    EXPECT_EQ(statuses,
        (QStringList { "Reading the form", "Filling in your details, 0 of 3",
            "Filling in your details, 1 of 3", "Filling in your details, 2 of 3",
            "Filling in your details, 3 of 3" }));
    EXPECT_EQ(shares, (std::vector<double> { 0, 1.0 / 3, 2.0 / 3, 1 }));
    EXPECT_EQ(filler.lastFilledPid(), formPid);
    // Nothing is submitted: no Return, no key at all.
    EXPECT_TRUE(keys->posted().empty());
}

TEST_F(FormFillerTest, aClickOrAnotherAppStopsTheFillBeforeTheNextField)
{
    for (const bool byClick : { true, false }) {
        SetUp();
        reader->update(QStringLiteral("win"), [](Node& n) { n.children = QStringList {}; });
        inserter.calls.clear();
        addField(QStringLiteral("name"), QStringLiteral("Name"), row(0));
        addField(QStringLiteral("mail"), QStringLiteral("E-mail"), row(1));
        addField(QStringLiteral("city"), QStringLiteral("City"), row(2));
        const auto type = inserter.onInsert;
        inserter.onInsert = [&, type] {
            type();
            if (byClick)
                keyboard->pressLeftButton();
            else
                workspace->setFrontmost(7);
        };
        FormFiller filler = makeFiller();
        const Outcome outcome
            = fill(filler, QStringLiteral("{\"1\": \"Ada Lovelace\", \"2\": \"ada@example.com\"}"));
        EXPECT_EQ(outcome,
            Outcome(FormFiller::Filled {
                QStringLiteral("Stopped at 1 of 3. Nothing's been sent."), true }))
            << byClick;
        EXPECT_EQ(inserter.calls.size(), 1u);
        EXPECT_EQ(textOf(QStringLiteral("mail")), QString());
        // The caret is not moved on to the next field.
        EXPECT_EQ(focusedKey(), QStringLiteral("name"));
        EXPECT_EQ(overlay.calls.back(), QStringLiteral("hide"));
    }
    // A click before the loop began does not count; a stop before any field says so.
    SetUp();
    reader->update(QStringLiteral("win"), [](Node& n) { n.children = QStringList {}; });
    addField(QStringLiteral("name"), QStringLiteral("Name"), row(0));
    keyboard->pressLeftButton();
    FormFiller filler = makeFiller();
    EXPECT_EQ(fill(filler, QStringLiteral("{\"1\": \"Ada Lovelace\"}")),
        Outcome(
            FormFiller::Filled { QStringLiteral("Filled it in. Nothing's been sent."), false }));
    reader->update(QStringLiteral("name"), [](Node& n) { n.text = QString(); });
    workspace->setFrontmost(7);
    EXPECT_EQ(fill(filler, QStringLiteral("{\"1\": \"Ada Lovelace\"}")),
        Outcome(FormFiller::Filled { QStringLiteral("Stopped. Nothing was filled in."), true }));
}

TEST_F(FormFillerTest, theOutcomesWhenNothingCanBeFilled)
{
    addField(QStringLiteral("name"), QStringLiteral("Name"), row(0));
    const QString noMatch
        = QStringLiteral("Nothing on this form matched your snippets, so nothing was filled.");
    FormFiller filler = makeFiller();
    // Not JSON: nothing matched, and the overlay still hides.
    EXPECT_EQ(fill(filler, QStringLiteral("I cannot help with that.")),
        Outcome(FormFiller::NotFilled { noMatch }));
    EXPECT_EQ(overlay.calls.back(), QStringLiteral("hide"));
    EXPECT_EQ(filler.lastFilledPid(), formPid) << "set even with no values";
    // A value from nowhere in the user's details.
    EXPECT_EQ(fill(filler, QStringLiteral("{\"1\": \"Grace Hopper\"}")),
        Outcome(FormFiller::NotFilled { noMatch }));
    // The model fails.
    overlay.calls.clear();
    EXPECT_EQ(fill(filler, std::nullopt),
        Outcome(FormFiller::NotFilled {
            QStringLiteral("Couldn't reach Gemini, so nothing was filled.") }));
    EXPECT_EQ(overlay.calls.back(), QStringLiteral("hide"));
    // The insertion refuses.
    inserter.outcome = InsertionOutcome::fellBackToClipboard;
    EXPECT_EQ(fill(filler, QStringLiteral("{\"1\": \"Ada Lovelace\"}")),
        Outcome(FormFiller::NotFilled { QStringLiteral(
            "Couldn't type into this form, so nothing was filled. Click into a field and ask "
            "again.") }));
    // The field will not take the focus (what the refused insertion left is cleared first).
    inserter.outcome = InsertionOutcome::inserted;
    reader->update(QStringLiteral("name"), [](Node& n) {
        n.text = QString();
        n.refusesFocus = true;
    });
    reader->update(
        QStringLiteral("app"), [](Node& n) { n.focusedElement = QStringLiteral("win"); });
    inserter.calls.clear();
    EXPECT_EQ(fill(filler, QStringLiteral("{\"1\": \"Ada Lovelace\"}")),
        Outcome(FormFiller::NotFilled { QStringLiteral(
            "Couldn't type into this form, so nothing was filled. Click into a field and ask "
            "again.") }));
    EXPECT_TRUE(inserter.calls.empty());
    reader->update(QStringLiteral("name"), [](Node& n) { n.text = QString(); });
    // No snippets: the exact sentence the agent links to the snippets page; no overlay.
    SnippetStore::write({});
    overlay.calls.clear();
    EXPECT_EQ(fill(filler, QStringLiteral("{\"1\": \"Ada Lovelace\"}")),
        Outcome(FormFiller::NotFilled { QStringLiteral(
            "Add your email, phone and address in Snippets first, then ask again.") }));
    EXPECT_TRUE(overlay.calls.isEmpty());
}

// A field may format what it is given (a phone number without its spaces, a name in capitals):
// it is filled all the same, counted as it fills, and the undo knows it as filled.
TEST_F(FormFillerTest, aFieldThatFormatsTheValueCountsAsFilled)
{
    addField(QStringLiteral("name"), QStringLiteral("Name"), row(0));
    addField(QStringLiteral("phone"), QStringLiteral("Phone"), row(1));
    FormFiller filler = makeFiller();
    inserter.onInsert = [&] {
        const auto key = focusedKey();
        if (!key)
            return;
        const QString typed = inserter.calls.back().text;
        reader->update(*key, [&](Node& n) {
            n.text = *key == u"phone" ? QString(typed).remove(u' ') : typed.toUpper();
        });
    };
    const Outcome outcome
        = fill(filler, QStringLiteral("{\"1\": \"Ada Lovelace\", \"2\": \"+31 6 1234 5678\"}"));
    EXPECT_EQ(outcome,
        Outcome(
            FormFiller::Filled { QStringLiteral("Filled 2 fields. Nothing's been sent."), false }));
    EXPECT_EQ(statuses,
        (QStringList { "Reading the form", "Filling in your details, 0 of 2",
            "Filling in your details, 1 of 2", "Filling in your details, 2 of 2" }));
    ASSERT_EQ(filler.filledFields().size(), 2u);
    EXPECT_EQ(filler.filledFields().back().second, QStringLiteral("+31612345678"));
    EXPECT_EQ(undo(filler), std::pair(2, 2));
    EXPECT_EQ(textOf(QStringLiteral("phone")), QString());
}

TEST_F(FormFillerTest, undoClearsNewestFirstAndLeavesWhatTheUserChanged)
{
    addField(QStringLiteral("name"), QStringLiteral("Name"), row(0));
    addField(QStringLiteral("mail"), QStringLiteral("E-mail"), row(1));
    addField(QStringLiteral("phone"), QStringLiteral("Phone"), row(2));
    FormFiller filler = makeFiller();
    // The phone field takes only part of the value: not typed, but the undo clears it too.
    const auto type = inserter.onInsert;
    inserter.onInsert = [&, type] {
        if (focusedKey() == QStringLiteral("phone"))
            reader->update(
                QStringLiteral("phone"), [](Node& n) { n.text = QStringLiteral("+31"); });
        else
            type();
    };
    const Outcome outcome = fill(filler,
        QStringLiteral("{\"1\": \"Ada Lovelace\", \"2\": \"ada@example.com\", \"3\": \"+31 6 "
                       "1234 5678\"}"));
    EXPECT_EQ(outcome,
        Outcome(
            FormFiller::Filled { QStringLiteral("Filled 2 of 3. Nothing's been sent."), false }));
    ASSERT_EQ(filler.filledFields().size(), 3u);
    EXPECT_EQ(filler.filledFields().back().second, QStringLiteral("+31"));

    // The user edits the name since.
    reader->update(QStringLiteral("name"), [](Node& n) { n.text = QStringLiteral("Ada L."); });
    QStringList clearedOrder;
    keys->onKeyDown = [&](const KeySynthesizer::Key& key, KeySynthesizer::Modifiers) {
        if (key == KeySynthesizer::Key::backspace())
            if (const auto focused = focusedKey()) {
                clearedOrder << *focused;
                reader->update(*focused, [](Node& node) { node.text = QString(); });
            }
    };
    // With the application in the background: nothing, and the record is kept.
    workspace->setFrontmost(7);
    EXPECT_EQ(undo(filler), std::nullopt);
    EXPECT_EQ(filler.filledFields().size(), 3u);
    workspace->setFrontmost(formPid);
    EXPECT_EQ(undo(filler), std::pair(2, 3));
    EXPECT_EQ(clearedOrder, (QStringList { "phone", "mail" }));
    EXPECT_EQ(textOf(QStringLiteral("name")), QStringLiteral("Ada L."));
    EXPECT_TRUE(filler.filledFields().empty());
    // Nothing left to undo, yet a fill ran: (0, 0).
    EXPECT_EQ(undo(filler), std::pair(0, 0));
}

} // namespace
} // namespace lumavert
