#include "app/styles/InstalledAppList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

QStringList names(const InstalledAppList& list)
{
    QStringList shown;
    for (int row = 0; row < list.rowCount(); ++row)
        shown << list.data(list.index(row), InstalledAppList::NameRole).toString();
    return shown;
}

// The chooser's search narrows the list as the typed text changes, in the given order.
TEST(InstalledAppListTest, TheSearchKeepsTheAppsWhoseNameHoldsIt)
{
    InstalledAppList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Warning);
    list.reset({ { "org.gnome.Evolution", "Evolution Mail", "" }, { "kde-konsole", "Konsole", "" },
        { "firefox", "Firefox Web Browser", "" }, { "mail", "Mail", "" } });

    struct Case
    {
        QString filter;
        QStringList shown;
    };
    const Case cases[] = {
        { "", { "Evolution Mail", "Konsole", "Firefox Web Browser", "Mail" } },
        { "mail", { "Evolution Mail", "Mail" } },
        { "MAIL", { "Evolution Mail", "Mail" } },
        { "  web ", { "Firefox Web Browser" } },
        { "   ", { "Evolution Mail", "Konsole", "Firefox Web Browser", "Mail" } },
        { "o", { "Evolution Mail", "Konsole", "Firefox Web Browser" } },
        { "nothing like it", {} },
    };
    for (const Case& c : cases) {
        list.setFilter(c.filter);
        EXPECT_EQ(names(list), c.shown) << c.filter.toStdString();
    }
}

// New rows after a load keep the search that is typed, and the roles read the row shown.
TEST(InstalledAppListTest, ALoadKeepsTheSearchAndRowsReadTheirOwnApp)
{
    InstalledAppList list;
    list.setFilter("term");
    QSignalSpy filterChanged(&list, &InstalledAppList::filterChanged);
    list.reset({ { "kde-konsole", "Konsole", "" },
        { "org.gnome.Terminal", "Terminal", "file:///icons/terminal.png" } });
    EXPECT_EQ(filterChanged.count(), 0);
    ASSERT_EQ(list.rowCount(), 1);
    const QModelIndex only = list.index(0);
    EXPECT_EQ(list.data(only, InstalledAppList::AppIdRole).toString(), "org.gnome.Terminal");
    EXPECT_EQ(list.data(only, InstalledAppList::IconRole).toString(), "file:///icons/terminal.png");
    EXPECT_EQ(list.roleNames().value(InstalledAppList::AppIdRole), "appId");
    list.setFilter("term");
    EXPECT_EQ(filterChanged.count(), 0) << "the same text changes nothing";
}

} // namespace
} // namespace lumavert
