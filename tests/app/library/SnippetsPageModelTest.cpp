#include "app/library/SnippetsPageModel.h"
#include "app/ui/KeyedListModel.h"
#include "core/foundation/SnippetStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeContactsSource.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QDateTime base = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

Snippet at(const QString& trigger, const QString& expansion, int minutes)
{
    return Snippet::make(trigger, expansion, base.addSecs(60 * minutes));
}

QStringList triggersOf(const QList<Snippet>& snippets)
{
    QStringList triggers;
    for (const Snippet& snippet : snippets)
        triggers << snippet.trigger;
    return triggers;
}

class SnippetsPageModelTest : public ::testing::Test
{
protected:
    void SetUp() override { test::freshDefaults(); }

    std::unique_ptr<SnippetsPageModel> makePage()
    {
        return std::make_unique<SnippetsPageModel>(contacts, clock);
    }
    static QStringList shownTriggers(SnippetsPageModel& page)
    {
        auto* rows = static_cast<KeyedListModel*>(page.rows());
        QStringList triggers;
        for (int i = 0; i < rows->count(); ++i)
            triggers << rows->value(i, QStringLiteral("trigger")).toString();
        return triggers;
    }
    static QStringList missingTriggers(const SnippetsPageModel& page)
    {
        QStringList triggers;
        for (const auto& entry : page.missingDetails())
            triggers << entry.trigger;
        return triggers;
    }

    std::shared_ptr<FakeContactsSource> contacts = std::make_shared<FakeContactsSource>();
    FakeClock clock;
};

TEST_F(SnippetsPageModelTest, TheDetailsBlockTheListAndTheEmptyStateFollowTheStoreAndNotNow)
{
    struct Case
    {
        const char* name;
        QList<Snippet> stored;
        bool dismissed;
        bool details;
        bool empty;
        QStringList missing;
    };
    const QList<Snippet> allFour { at("My Email!", "a@example.com", 0), at("my phone", "1", 1),
        at("my  address", "Main 1", 2), at("my signature", "Best", 3) };
    const Case cases[] = {
        { "nothing stored, never dismissed", {}, false, true, false,
            { "my email", "my phone", "my address", "my signature" } },
        { "nothing stored, dismissed", {}, true, false, true,
            { "my email", "my phone", "my address", "my signature" } },
        { "all four, written loosely", allFour, false, false, false, {} },
        { "all four, dismissed", allFour, true, false, false, {} },
        { "one detail and another snippet",
            { at("MY EMAIL.", "a@example.com", 0), at("brb", "Back soon", 1) }, false, true, false,
            { "my phone", "my address", "my signature" } },
    };
    for (const Case& c : cases) {
        test::freshDefaults();
        SnippetStore::write(c.stored);
        if (c.dismissed)
            UserDefaults::standard()->set(SnippetsPageModel::dismissedKey, true);
        auto page = makePage();
        EXPECT_EQ(page->detailsShown(), c.details) << c.name;
        EXPECT_EQ(page->emptyStateShown(), c.empty) << c.name;
        EXPECT_EQ(page->hasSnippets(), !c.stored.isEmpty()) << c.name;
        EXPECT_EQ(missingTriggers(*page), c.missing) << c.name;
    }
}

TEST_F(SnippetsPageModelTest, NotNowIsKeptAcrossRelaunchesAndShowsTheEmptyState)
{
    auto page = makePage();
    QSignalSpy shown(page.get(), &SnippetsPageModel::shownChanged);
    page->dismissDetails();
    EXPECT_FALSE(page->detailsShown());
    EXPECT_TRUE(page->emptyStateShown());
    EXPECT_GE(shown.count(), 1);
    EXPECT_EQ(UserDefaults::standard()->boolean(SnippetsPageModel::dismissedKey), true);

    auto relaunched = makePage();
    EXPECT_TRUE(relaunched->emptyStateShown());
    EXPECT_FALSE(relaunched->detailsShown());
}

TEST_F(SnippetsPageModelTest, RowsAreNewestFirstAndEditingKeepsTheirPlace)
{
    SnippetStore::write(
        { at("first", "1", 0), at("second", "2", 10), at("tie a", "a", 5), at("tie b", "b", 5) });
    auto page = makePage();
    EXPECT_EQ(shownTriggers(*page), (QStringList { "second", "tie a", "tie b", "first" }));

    const Snippet oldest = SnippetStore::snippets().first();
    page->openEdit(oldest.id.toString());
    EXPECT_EQ(page->sheetKey(), oldest.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(page->sheetTrigger(), "first");
    EXPECT_EQ(page->sheetExpansion(), "1");
    ASSERT_TRUE(page->saveFromEditor(QStringLiteral("  first one "), QStringLiteral("one\n")));
    EXPECT_EQ(shownTriggers(*page), (QStringList { "second", "tie a", "tie b", "first one" }));
    const Snippet edited = SnippetStore::snippets().first();
    EXPECT_EQ(edited.id, oldest.id);
    EXPECT_EQ(edited.createdAt, oldest.createdAt);
    EXPECT_EQ(edited.expansion, "one");
}

TEST_F(SnippetsPageModelTest, AddingOpensTheSheetWithItsPhraseAndTheStoreDecides)
{
    auto page = makePage();
    QSignalSpy sheet(page.get(), &SnippetsPageModel::sheetChanged);
    page->openAdd(QStringLiteral("my calendar link"));
    EXPECT_EQ(page->sheetKey(), "add:my calendar link");
    EXPECT_EQ(page->sheetTrigger(), "my calendar link");
    EXPECT_EQ(page->sheetSnippetId(), QString());
    EXPECT_EQ(sheet.count(), 1);
    // Another phrase is another sheet; the same one is not.
    page->openAdd(QString());
    page->openAdd(QString());
    EXPECT_EQ(page->sheetKey(), "add:");
    EXPECT_EQ(sheet.count(), 2);

    ASSERT_TRUE(page->saveFromEditor(QStringLiteral("brb"), QStringLiteral("Back soon")));
    EXPECT_EQ(triggersOf(SnippetStore::snippets()), QStringList { "brb" });
    EXPECT_EQ(page->existing().size(), 1);
    page->sheetClosed();
    EXPECT_EQ(page->sheetKey(), QString());

    // The store changed behind the editor's back: its own check refuses and nothing is written.
    SnippetStore::write({ at("brb", "Back soon", 0), at("later", "x", 1) });
    page->openAdd(QString());
    EXPECT_FALSE(page->saveFromEditor(QStringLiteral("Later!"), QStringLiteral("y")));
    EXPECT_EQ(SnippetStore::snippets().size(), 2);
    EXPECT_EQ(page->sheetKey(), "add:");
    // The editor's delete does nothing while adding.
    page->removeEdited();
    EXPECT_EQ(SnippetStore::snippets().size(), 2);
}

TEST_F(SnippetsPageModelTest, RemovingTakesEffectAtOnceFromTheRowOrTheEditor)
{
    SnippetStore::write({ at("a", "1", 0), at("b", "2", 1), at("c", "3", 2) });
    auto page = makePage();
    const auto stored = SnippetStore::snippets();
    page->remove(stored[1].id.toString());
    EXPECT_EQ(shownTriggers(*page), (QStringList { "c", "a" }));
    page->openEdit(stored[2].id.toString());
    page->removeEdited();
    EXPECT_EQ(triggersOf(SnippetStore::snippets()), QStringList { "a" });
    EXPECT_EQ(shownTriggers(*page), QStringList { "a" });
}

// A removal can be taken back for a few seconds: the snippet returns as it was, in its place;
// a later removal, the time running out, or the same phrase stored since, each end that.
TEST_F(SnippetsPageModelTest, UndoPutsTheRemovedSnippetBackUntilItsTimeRunsOut)
{
    SnippetStore::write({ at("a", "1", 0), at("b", "2", 1), at("c", "3", 2) });
    auto page = makePage();
    const auto stored = SnippetStore::snippets();
    QSignalSpy notices(page.get(), &SnippetsPageModel::removedChanged);
    page->remove(stored[1].id.toString());
    EXPECT_EQ(page->removedNotice(), QStringLiteral("Removed \u201Cb\u201D"));
    page->undoRemove();
    EXPECT_EQ(SnippetStore::snippets(), stored);
    EXPECT_EQ(shownTriggers(*page), (QStringList { "c", "b", "a" }));
    EXPECT_EQ(page->removedNotice(), QString());
    EXPECT_EQ(notices.size(), 2);

    // Only the last removal is offered back.
    page->remove(stored[0].id.toString());
    page->openEdit(stored[2].id.toString());
    page->removeEdited();
    EXPECT_EQ(page->removedNotice(), QStringLiteral("Removed \u201Cc\u201D"));
    page->undoRemove();
    EXPECT_EQ(triggersOf(SnippetStore::snippets()), (QStringList { "b", "c" }));

    page->remove(stored[1].id.toString());
    clock.advance(SnippetsPageModel::undoLasts);
    EXPECT_EQ(page->removedNotice(), QString());
    page->undoRemove();
    EXPECT_EQ(triggersOf(SnippetStore::snippets()), QStringList { "c" });

    page->remove(stored[2].id.toString());
    ASSERT_FALSE(SnippetStore::save(QStringLiteral("C"), QStringLiteral("newer")));
    page->undoRemove();
    ASSERT_EQ(SnippetStore::snippets().size(), 1);
    EXPECT_EQ(SnippetStore::snippets().first().expansion, QStringLiteral("newer"));
    EXPECT_EQ(page->removedNotice(), QString());
}

TEST_F(SnippetsPageModelTest, ComingBackToTheApplicationShowsWhatWasStoredElsewhere)
{
    auto page = makePage();
    SnippetStore::write({ at("elsewhere", "made in another window", 0) });
    // The store's own change notice is not what the page follows.
    EXPECT_EQ(shownTriggers(*page), QStringList());
    ASSERT_TRUE(qGuiApp);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(shownTriggers(*page), QStringList());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(shownTriggers(*page), QStringList { "elsewhere" });
    EXPECT_TRUE(page->hasSnippets());
}

// A preview shows its own list and writes nothing: saves are answered as done, removals and
// details do nothing, and neither the store nor coming back to the application changes it.
// "Not now" is still remembered.
TEST_F(SnippetsPageModelTest, APreviewShowsItsListAndLeavesTheStoreAlone)
{
    SnippetStore::write({ at("stored", "in the store", 0) });
    const QList<Snippet> stored = SnippetStore::snippets();
    const QList<Snippet> preview { at("older", "one", 1), at("newer", "two", 2) };
    SnippetsPageModel page(contacts, clock, preview);
    EXPECT_TRUE(page.isPreview());
    EXPECT_EQ(shownTriggers(page), (QStringList { "newer", "older" }));

    page.openAdd(QStringLiteral("brb"));
    EXPECT_TRUE(page.saveFromEditor(QStringLiteral("brb"), QStringLiteral("Back soon")));
    page.openEdit(preview.front().id.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(page.saveFromEditor(QStringLiteral("older"), QStringLiteral("changed")));
    page.removeEdited();
    page.remove(preview.back().id.toString(QUuid::WithoutBraces));
    page.setDetailValue(QStringLiteral("my email"), QStringLiteral("ana@example.com"));
    page.saveDetails();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(shownTriggers(page), (QStringList { "newer", "older" }));
    EXPECT_EQ(SnippetStore::snippets(), stored);

    page.dismissDetails();
    EXPECT_TRUE(page.detailsDismissed());
    EXPECT_TRUE(UserDefaults::standard()->boolean(SnippetsPageModel::dismissedKey).value_or(false));
    EXPECT_FALSE(makePage()->isPreview());
}

TEST_F(SnippetsPageModelTest, CompactExpansionDropsEmptyLinesAndTheSpacesAroundThem)
{
    const std::pair<QString, QString> cases[] = {
        { "Best,\n\n  Ana  \nAmsterdam", "Best, Ana Amsterdam" },
        { "one\r\ntwo\rthree\u2028four\u2029five\u0085six\x0Bseven\x0C"
          "eight",
            "one two three four five six seven eight" },
        { "\t tabs and spaces \t", "tabs and spaces" },
        { " \n \t\n", "" },
        { "inner  spaces stay", "inner  spaces stay" },
    };
    for (const auto& [expansion, compact] : cases)
        EXPECT_EQ(SnippetsPageModel::compactExpansion(expansion), compact)
            << expansion.toStdString();
}

TEST_F(SnippetsPageModelTest, SavingDetailsStoresEachTypedOneAndClearsTheFields)
{
    auto page = makePage();
    EXPECT_FALSE(page->canSaveDetails());
    page->setDetailValue(QStringLiteral("my email"), QStringLiteral("  \n "));
    page->setDetailValue(QStringLiteral("my signature"), QStringLiteral("\n\n"));
    EXPECT_FALSE(page->canSaveDetails());
    page->setDetailValue(QStringLiteral("my phone"), QStringLiteral("  +31 6 1234 5678 \n"));
    EXPECT_TRUE(page->canSaveDetails());

    page->saveDetails();
    const auto stored = SnippetStore::snippets();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].trigger, "my phone");
    EXPECT_EQ(stored[0].expansion, "+31 6 1234 5678");
    EXPECT_EQ(missingTriggers(*page), (QStringList { "my email", "my address", "my signature" }));
    EXPECT_TRUE(page->detailValues().isEmpty());
    EXPECT_FALSE(page->canSaveDetails());
    EXPECT_TRUE(page->detailsShown());
}

TEST_F(SnippetsPageModelTest, ARefusedDetailKeepsItsTextWithTheEditorsSentence)
{
    auto page = makePage();
    const QString tooLong = QString(5001, QLatin1Char('x'));
    page->setDetailValue(QStringLiteral("my email"), QStringLiteral("ana@example.com"));
    page->setDetailValue(QStringLiteral("my signature"), tooLong);
    page->saveDetails();
    EXPECT_EQ(triggersOf(SnippetStore::snippets()), QStringList { "my email" });
    EXPECT_EQ(page->detailValues(), (QVariantMap { { QStringLiteral("my signature"), tooLong } }));
    EXPECT_EQ(page->contactNote(), "Snippets can be up to 5,000 characters.");
    EXPECT_EQ(missingTriggers(*page), (QStringList { "my phone", "my address", "my signature" }));

    // Once shortened, it goes in and the sentence goes away.
    page->setDetailValue(QStringLiteral("my signature"), QString(5000, QLatin1Char('x')));
    page->saveDetails();
    EXPECT_EQ(SnippetStore::snippets().size(), 2);
    EXPECT_EQ(page->contactNote(), QString());
    EXPECT_TRUE(page->detailValues().isEmpty());
}

TEST_F(SnippetsPageModelTest, TheContactCardFillsOnlyEmptyFieldsAndSaysWhatItCouldNot)
{
    struct Case
    {
        const char* name;
        tl::expected<ContactCard, ContactsSource::Failure> answer;
        QVariantMap expected;
        QString note;
    };
    ContactAddress address;
    address.street = QStringLiteral("12 Canal Street");
    address.locality = QStringLiteral("Amsterdam");
    const ContactCard full { { "card@example.com" }, { "+31 20 555" }, { address } };
    const QVariantMap typed { { "my email", "typed@example.com" }, { "my address", "" } };
    const Case cases[] = {
        { "a full card fills the empty ones only", full,
            { { "my email", "typed@example.com" }, { "my phone", "+31 20 555" },
                { "my address", "12 Canal Street, Amsterdam" } },
            {} },
        { "a card without the three", ContactCard { { "" }, {}, {} }, typed,
            SnippetsPageModel::emptyCardText() },
        { "no own card", tl::unexpected(ContactsSource::Failure::noOwnCard), typed,
            SnippetsPageModel::contactFailureText(ContactsSource::Failure::noOwnCard) },
        { "no address book", tl::unexpected(ContactsSource::Failure::unavailable), typed,
            SnippetsPageModel::contactFailureText(ContactsSource::Failure::unavailable) },
    };
    for (const Case& c : cases) {
        auto page = makePage();
        for (auto it = typed.begin(); it != typed.end(); ++it)
            page->setDetailValue(it.key(), it.value().toString());
        contacts->answer = c.answer;
        QCoro::waitFor(page->readContactCard());
        EXPECT_EQ(page->detailValues(), c.expected) << c.name;
        EXPECT_EQ(page->contactNote(), c.note) << c.name;
        EXPECT_FALSE(page->detailValues().contains(QStringLiteral("my signature"))) << c.name;
    }
    EXPECT_TRUE(SnippetsPageModel::contactFailureText(ContactsSource::Failure::noOwnCard)
                    .contains(QStringLiteral("your own card in your address book")));
    // Saving clears the note with the fields.
    auto page = makePage();
    contacts->answer = ContactCard {};
    QCoro::waitFor(page->readContactCard());
    ASSERT_FALSE(page->contactNote().isEmpty());
    page->saveDetails();
    EXPECT_EQ(page->contactNote(), QString());
}

TEST_F(SnippetsPageModelTest, OverlappingReadsEachApplyButNoneOutlivesThePageOpening)
{
    ContactCard card { { "card@example.com" }, {}, {} };
    contacts->answer = card;
    contacts->held = true;
    auto page = makePage();
    page->useContactCard();
    page->useContactCard();
    EXPECT_EQ(contacts->reads, 2);
    contacts->release();
    test::spinUntil([&] { return !page->detailValues().isEmpty(); }, 1000);
    EXPECT_EQ(page->detailValues().value(QStringLiteral("my email")), "card@example.com");

    // A read still under way when the page is opened again is dropped.
    page->useContactCard();
    page->pageOpened();
    contacts->release();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->detailValues().isEmpty());
    EXPECT_EQ(page->contactNote(), QString());

    // And one that outlives the model touches nothing.
    page->useContactCard();
    page.reset();
    contacts->release();
    QCoreApplication::processEvents();
}

} // namespace
} // namespace lumavert
