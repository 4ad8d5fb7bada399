// Another application's copy, in a process of its own (a clipboard owner in the reader's process
// could not answer a read that blocks it): `clipboard_copier wayland|x11 rich|secret` copies
// through data control or the X clipboard, prints "copied" and serves the copy until its input
// closes or another client takes the clipboard.
#include "platform/linux/DataControlPasteboard.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "tests/platform/linux/helpers/ClipboardCopies.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace lumavert;
    if (argc != 3)
        return 2;
    const bool wayland = qstrcmp(argv[1], "wayland") == 0;
    if (!wayland)
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    std::shared_ptr<Pasteboard> board;
    if (wayland)
        board = DataControlPasteboard::connect();
    else
        board = std::make_shared<QClipboardPasteboard>();
    if (!board)
        return 1;
    board->writeItems({ qstrcmp(argv[2], "secret") == 0 ? test::secretCopy() : test::richCopy() });
    const qint64 written = board->changeCount();
    std::puts("copied");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            app.quit();
    });
    // Tells the test when its copy was taken from it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (board->changeCount() != written) {
            std::puts("taken");
            std::fflush(stdout);
            watch.stop();
        }
    });
    watch.start(20);
    return app.exec();
}
