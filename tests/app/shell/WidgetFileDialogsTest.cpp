#include "app/shell/WidgetFileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <qcorotask.h>

#include <gtest/gtest.h>

#include <functional>

namespace lumavert {
namespace {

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

} // namespace
} // namespace lumavert
