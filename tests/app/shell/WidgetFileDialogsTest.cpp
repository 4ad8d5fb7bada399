#include "app/shell/WidgetFileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <qcorotask.h>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace lumavert {
namespace {

mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// What the dialogs leave in Qt's settings file, whether it was there before or not.
TEST(WidgetFileDialogsTest, TheDialogHistoryIsTheUsersAlone)
{
    const QString path = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    for (const bool existed : { false, true }) {
        SCOPED_TRACE(existed ? "there, readable by all" : "not there");
        QFile::remove(path);
        if (existed) {
            QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                .setValue(QStringLiteral("FileDialog/earlier"), 1);
            ASSERT_TRUE(QFile::setPermissions(path,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                    | QFileDevice::ReadOther));
        }
        WidgetFileDialogs::keepHistoryPrivate();
        {
            // As the dialog writes its history when it closes.
            QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
            settings.setValue(QStringLiteral("FileDialog/history"),
                QStringList { QStringLiteral("file:///home/someone/Calls") });
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }
        EXPECT_EQ(modeOf(path), mode_t(0600));
        EXPECT_EQ(QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                      .value(QStringLiteral("FileDialog/history"))
                      .toStringList(),
            QStringList { QStringLiteral("file:///home/someone/Calls") });
    }
    QFile::remove(path);
}

// Whether the modal dialog `open` shows keeps above other windows; the dialog is cancelled.
bool opensAbove(const std::function<void()>& open)
{
    bool above = false;
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        seen = true;
        above = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        qobject_cast<QDialog*>(dialog)->reject();
    });
    poll.start();
    open();
    EXPECT_TRUE(seen);
    return above;
}

// The application's floating panels stay above ordinary windows; a file dialog one of them
// opens (a voice message's, the notepad's export) must come above them too.
TEST(WidgetFileDialogsTest, EveryDialogKeepsAboveTheFloatingPanels)
{
    WidgetFileDialogs dialogs;
    const std::vector<FileDialogs::Filter> filters { { QStringLiteral("Audio"),
        { QStringLiteral("*.m4a") } } };
    EXPECT_TRUE(opensAbove(
        [&] { EXPECT_FALSE(QCoro::waitFor(dialogs.openFile(QStringLiteral("Open"), filters))); }));
    EXPECT_TRUE(opensAbove([&] {
        FileDialogs::OpenRequest request;
        request.title = QStringLiteral("Open");
        request.filters = filters;
        EXPECT_TRUE(QCoro::waitFor(dialogs.openFiles(request)).isEmpty());
    }));
    EXPECT_TRUE(opensAbove([&] {
        EXPECT_FALSE(QCoro::waitFor(
            dialogs.saveFile(QStringLiteral("Export"), QStringLiteral("notes.pdf"), filters)));
    }));
}

// A dialog's own event loop runs after the handler that asked for it has returned: a screen
// reader's press over D-Bus is answered only once its handler returns, and waited ten seconds.
TEST(WidgetFileDialogsTest, EveryDialogShowsOnlyAfterItsCallerReturned)
{
    WidgetFileDialogs dialogs;
    const std::vector<FileDialogs::Filter> filters { { QStringLiteral("Text"),
        { QStringLiteral("*.txt") } } };
    const auto check = [](const char* name, const std::function<QCoro::Task<>()>& ask) {
        SCOPED_TRACE(name);
        bool returned = false;
        bool shownInside = false;
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen = true;
                shownInside = shownInside || !returned;
                dialog->reject();
            }
        });
        poll.start();
        QCoro::Task<> asking = ask();
        returned = true;
        QCoro::waitFor(asking);
        EXPECT_TRUE(seen);
        EXPECT_FALSE(shownInside);
    };
    check("open",
        [&]() -> QCoro::Task<> { co_await dialogs.openFile(QStringLiteral("Open"), filters); });
    check("open several", [&]() -> QCoro::Task<> {
        FileDialogs::OpenRequest request;
        request.title = QStringLiteral("Open");
        request.filters = filters;
        co_await dialogs.openFiles(request);
    });
    check("save", [&]() -> QCoro::Task<> {
        co_await dialogs.saveFile(QStringLiteral("Save"), QStringLiteral("notes.txt"), filters);
    });
}

} // namespace
} // namespace lumavert
