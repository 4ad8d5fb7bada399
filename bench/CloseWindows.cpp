#include "bench/CloseWindows.h"

#include <QByteArray>
#include <QProcess>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace lumavert::test {

int closeWindowsOf(qint64 pid, const QStringList& alsoTitled)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid),
            QStringLiteral("--name"), QStringLiteral(".") });
    search.waitForFinished(10000);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom normal = XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    int asked = 0;
    for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const ::Window window = id.trimmed().toULong(&ok);
        if (!ok)
            continue;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        bool ordinary = false;
        if (XGetWindowProperty(display, window, type, 0, 8, False, XA_ATOM, &actual, &format,
                &count, &after, &data)
                == Success
            && data) {
            const auto* types = reinterpret_cast<const Atom*>(data);
            ordinary = count > 0 && types[0] == normal;
            XFree(data);
        }
        if (!ordinary && !alsoTitled.isEmpty()) {
            char* name = nullptr;
            if (XFetchName(display, window, &name) && name) {
                ordinary = alsoTitled.contains(QString::fromUtf8(name));
                XFree(name);
            }
        }
        if (!ordinary)
            continue;
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        ++asked;
    }
    XFlush(display);
    XCloseDisplay(display);
    return asked;
}

} // namespace lumavert::test
