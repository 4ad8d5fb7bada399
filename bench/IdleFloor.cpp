// The floor the whole application's idle figures are read against: a QApplication with a tray
// icon and one shown Qt Quick Controls window, on the software renderer as the application
// draws, doing nothing else.

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSystemTrayIcon>

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::gray);
    QSystemTrayIcon tray { QIcon(pixmap) };
    tray.show();
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            width: 320; height: 120; visible: true; title: "Floor"
            Button { anchors.centerIn: parent; text: "Nothing happens" }
        }
    )");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
