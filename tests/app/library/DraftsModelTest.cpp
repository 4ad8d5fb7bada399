#include "app/library/DraftsModel.h"
#include "tests/app/library/MemoryDraftStore.h"

#include "core/history/DraftText.h"
#include "platform/fake/FakeClock.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <map>

using namespace lumavert;
using namespace std::chrono_literals;

namespace {

class DraftsModelTest : public ::testing::Test
{
protected:
    Draft stored(const QString& text, int daysAgo, bool pinned = false)
    {
        Draft d(QUuid::createUuid(), text, clock.now().addDays(-daysAgo - 1),
            clock.now().addDays(-daysAgo));
        d.pinned = pinned;
        store->files[d.id] = d;
        return d;
    }
    static QString idOf(const Draft& d) { return d.id.toString(QUuid::WithoutBraces); }
    QStringList visibleTexts() const
    {
        QStringList texts;
        for (const Draft& d : model.visibleDrafts())
            texts << d.text;
        return texts;
    }

    FakeClock clock;
    std::shared_ptr<test::MemoryDraftStore> store = std::make_shared<test::MemoryDraftStore>();
    DraftsModel model { store, clock };
};

TEST_F(DraftsModelTest, TypingWritesOnceAfterTheLastChange)
{
    model.requestFocus();
    EXPECT_EQ(model.focusRequest(), 1);
    const QString id = model.currentId();
    EXPECT_TRUE(model.visibleDrafts().empty()); // a new draft shows once it has text
    for (const char* text : { "o", "on", "one" }) {
        model.setText(QString::fromUtf8(text), id);
        clock.advance(200ms);
    }
    EXPECT_TRUE(store->writes.empty());
    clock.advance(399ms);
    EXPECT_TRUE(store->writes.empty());
    clock.advance(1ms);
    ASSERT_EQ(store->writes.size(), 1u);
    EXPECT_EQ(store->writes[0].text, "one");
    EXPECT_EQ(model.drafts().size(), 1u);
    EXPECT_EQ(model.rowCount(), 1);

    // Erasing it all and waiting removes the entry (the store deletes a blank draft).
    model.setText(QString(), id);
    clock.advance(600ms);
    EXPECT_TRUE(model.drafts().empty());
    EXPECT_TRUE(store->files.empty());
    EXPECT_EQ(model.rowCount(), 0);
}

// A key every 200 ms never leaves the pause the write waits for; the writes still come, each
// with what was typed up to then, so that a crash loses at most the last stretch.
TEST_F(DraftsModelTest, TypingOnWithoutAPauseStillWritesEveryStretch)
{
    model.requestFocus();
    const QString id = model.currentId();
    QString text;
    for (int i = 0; i < 25; ++i) {
        text += u'a';
        model.setText(text, id);
        clock.advance(200ms);
    }
    ASSERT_EQ(store->writes.size(), 2u);
    EXPECT_EQ(store->writes[0].text.size(), 10);
    EXPECT_EQ(store->writes[1].text.size(), 20);
    // The pause after the last key writes the rest.
    clock.advance(400ms);
    ASSERT_EQ(store->writes.size(), 3u);
    EXPECT_EQ(store->writes[2].text, text);
}

TEST_F(DraftsModelTest, SwitchingNewDraftsAndFocus)
{
    const Draft older = stored("older", 3);
    const Draft newer = stored("newer", 1);
    model.requestFocus();
    EXPECT_EQ(model.current().id, newer.id); // the newest opens
    model.setText("newer, changed", idOf(newer));
    model.select(idOf(older));
    ASSERT_EQ(store->writes.size(), 1u); // the change is written at once
    EXPECT_EQ(store->writes[0].text, "newer, changed");
    EXPECT_EQ(model.focusRequest(), 2);
    model.select(idOf(older)); // already open: nothing, no focus either
    EXPECT_EQ(model.focusRequest(), 2);

    model.setQuery("x");
    model.newDraft();
    EXPECT_EQ(model.query(), "");
    EXPECT_TRUE(model.currentText().isEmpty());
    const QUuid blank = model.current().id;
    model.newDraft(); // a blank open draft stays, but focus is asked again
    EXPECT_EQ(model.current().id, blank);
    EXPECT_EQ(model.focusRequest(), 4);
    clock.advance(1s);
    EXPECT_EQ(store->writes.size(), 1u);
}

TEST_F(DraftsModelTest, DeleteKeepsTheDraftForUndoEightSeconds)
{
    stored("kept", 5);
    model.requestFocus();
    model.newDraft();
    const QString id = model.currentId();
    model.setText("unsaved words", id);
    model.remove(id);
    clock.advance(1s);
    EXPECT_TRUE(store->writes.empty()); // the pending save was dropped
    EXPECT_EQ(model.currentText(), "kept");
    ASSERT_TRUE(model.lastDeleted());
    clock.advance(6s);
    model.undoDelete();
    EXPECT_FALSE(model.lastDeleted());
    EXPECT_EQ(model.currentText(), "unsaved words");
    ASSERT_EQ(store->writes.size(), 1u);
    EXPECT_EQ(store->writes.back().text, "unsaved words");

    model.remove(id);
    clock.advance(7999ms);
    EXPECT_TRUE(model.lastDeleted());
    clock.advance(1ms);
    EXPECT_FALSE(model.lastDeleted());
    model.undoDelete();
    EXPECT_EQ(model.currentText(), "kept");

    // The last stored draft deleted: a new blank one opens.
    model.remove(model.currentId());
    EXPECT_TRUE(model.currentText().isEmpty());
    EXPECT_TRUE(model.drafts().empty());
}

TEST_F(DraftsModelTest, ListOrderPinsAndSearch)
{
    stored("Today's plain note", 0);
    const Draft pinned = stored("A pinned one from last year", 365, true);
    stored("Menu: CAFÉ au lait", 2);
    model.requestFocus();
    EXPECT_EQ(visibleTexts(),
        (QStringList {
            "A pinned one from last year", "Today's plain note", "Menu: CAFÉ au lait" }));

    struct Case
    {
        const char* query;
        QStringList found;
    };
    const Case cases[] = {
        { "   ", { "A pinned one from last year", "Today's plain note", "Menu: CAFÉ au lait" } },
        { "cafe", { "Menu: CAFÉ au lait" } },
        { " PLAIN ", { "Today's plain note" } },
        { "nothing like it", {} },
    };
    for (const Case& c : cases) {
        model.setQuery(c.query);
        EXPECT_EQ(visibleTexts(), c.found) << c.query;
        EXPECT_EQ(model.rowCount(), c.found.size()) << c.query;
    }
    model.setQuery(QString());

    // Pinning keeps `updated`, so the draft keeps its place in its group.
    model.togglePin(idOf(pinned));
    EXPECT_EQ(visibleTexts().last(), "A pinned one from last year");
    EXPECT_EQ(store->files[pinned.id].updated, pinned.updated);
}

TEST_F(DraftsModelTest, StatusClearsOnTypingExceptWhilePolishing)
{
    model.requestFocus();
    const QString id = model.currentId();
    model.setStatus("Polished");
    model.setWorking("Polishing…");
    model.setText("a", id);
    EXPECT_EQ(model.status(), "Polished");
    model.setWorking(QString());
    model.setText("ab", id);
    EXPECT_EQ(model.status(), "");
}

TEST_F(DraftsModelTest, AFailedWriteStaysPendingAndIsTriedAgain)
{
    model.requestFocus();
    const QString id = model.currentId();
    store->failing = true;
    model.setText("words that must not be lost", id);
    clock.advance(600ms);
    ASSERT_EQ(store->writes.size(), 1u);
    EXPECT_EQ(model.saveProblem(), DraftsModel::saveFailedText);
    EXPECT_EQ(model.drafts().size(), 1u); // still listed, from memory

    model.saveNow(); // as at put-away or quit: tried again, still failing
    EXPECT_EQ(store->writes.size(), 2u);
    EXPECT_EQ(model.saveProblem(), DraftsModel::saveFailedText);

    store->failing = false;
    model.saveNow();
    EXPECT_EQ(model.saveProblem(), "");
    ASSERT_EQ(store->files.size(), 1u);
    EXPECT_EQ(store->files.begin()->second.text, "words that must not be lost");
    model.saveNow(); // nothing pending any more
    EXPECT_EQ(store->writes.size(), 3u);
}

TEST_F(DraftsModelTest, AModelThatGoesStopsItsTimers)
{
    auto owned = std::make_unique<DraftsModel>(store, clock);
    owned->requestFocus();
    owned->setText("later", owned->currentId());
    owned->remove(owned->currentId());
    owned->setText("x", owned->currentId());
    owned.reset();
    clock.advance(10s);
    EXPECT_TRUE(store->writes.empty());
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

// A card's day: today and yesterday by name, this year's without the year, older with it.
TEST(DraftsModelDays, DayLabelsByCalendarDay)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime now(QDate(2026, 6, 15), QTime(0, 30));
    EXPECT_EQ(DraftsModel::dayLabel(now.addSecs(-60), now), QStringLiteral("Today"));
    EXPECT_EQ(DraftsModel::dayLabel(now.addSecs(-3600), now), QStringLiteral("Yesterday"));
    EXPECT_EQ(DraftsModel::dayLabel(QDateTime(QDate(2026, 6, 13), QTime(23, 0)), now),
        QStringLiteral("Jun 13"));
    EXPECT_EQ(DraftsModel::dayLabel(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), now),
        QStringLiteral("Jan 1"));
    EXPECT_EQ(DraftsModel::dayLabel(QDateTime(QDate(2025, 12, 31), QTime(23, 59)), now),
        QStringLiteral("Dec 31, 2025"));
    QLocale::setDefault(before);
}

} // namespace
