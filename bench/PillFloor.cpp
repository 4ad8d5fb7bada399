// The least a shown window can take from a key-down to its first pixels: a window of the pill's
// size and kind (frameless, above the others, never focused, Qt Quick's software renderer), kept
// shown, whose capsule lights while the right Control key is down, as the X server's raw key
// events tell it. The whole-app benchmark prints its figures beside the pill's. It writes
// "shown" once the window has drawn its first frame and then waits to be ended.

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!display || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return 1;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask { XIAllMasterDevices, sizeof(bits), bits };
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    const int key = XKeysymToKeycode(display, XK_Control_R);

    QQuickWindow window;
    window.setTitle(QStringLiteral("pill floor"));
    window.setColor(Qt::transparent);
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    window.setProperty("_q_showWithoutActivating", true);
    window.resize(820, 160);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Item {\n"
                      "    property bool lit: false\n"
                      "    width: 820; height: 160\n"
                      "    Rectangle { anchors.horizontalCenter: parent.horizontalCenter\n"
                      "        anchors.bottom: parent.bottom; anchors.bottomMargin: 24\n"
                      "        width: lit ? 180 : 60; height: lit ? 40 : 12; radius: height / 2\n"
                      "        color: lit ? \"#202020\" : \"#606060\" }\n"
                      "}\n",
        QUrl());
    std::unique_ptr<QQuickItem> content(qobject_cast<QQuickItem*>(component.create()));
    if (!content)
        return 1;
    content->setParentItem(window.contentItem());

    QSocketNotifier keys(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(&keys, &QSocketNotifier::activated, &app, [&] {
        while (XPending(display)) {
            XEvent next;
            XNextEvent(display, &next);
            XGenericEventCookie* cookie = &next.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode
                || !XGetEventData(display, cookie))
                continue;
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            if (raw->detail == key)
                content->setProperty("lit", cookie->evtype == XI_RawKeyPress);
            XFreeEventData(display, cookie);
        }
    });
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &app,
        [] {
            static bool said = false;
            if (!said) {
                said = true;
                printf("shown\n");
                fflush(stdout);
            }
        },
        Qt::QueuedConnection);
    const QRect screen = window.screen()->availableGeometry();
    window.setPosition(screen.center().x() - 410, screen.bottom() + 1 - 12 - 160);
    window.show();
    return app.exec();
}
