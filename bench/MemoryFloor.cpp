// The least a tray application with a Qt Quick Controls window can cost: a QApplication with a
// tray icon and one shown ApplicationWindow, nothing else. The whole-app benchmark runs it beside
// the real executable and prints its memory as the floor. It writes "shown" once the window has
// drawn its first frame and then waits to be ended.

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // As the application draws: Qt Quick's software renderer.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QPixmap mark(22, 22);
    mark.fill(Qt::darkGray);
    QSystemTrayIcon tray { QIcon(mark) };
    tray.show();

    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "import QtQuick.Controls\n"
                    "ApplicationWindow {\n"
                    "    width: 480; height: 320; visible: true\n"
                    "    Column { Label { text: \"floor\" } Button { text: \"OK\" } }\n"
                    "}\n");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
            static bool said = false;
            if (!said) {
                said = true;
                printf("shown\n");
                fflush(stdout);
            }
        },
        Qt::QueuedConnection);
    return app.exec();
}
