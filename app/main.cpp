#include "app/shell/SingleInstance.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumavert"));
    QApplication::setDesktopFileName(QStringLiteral("ai.lumavert.mac"));

    // Before any window or tray icon: a second launch only hands over what it was opened with.
    lumavert::SingleInstance instance;
    if (instance.claim(app.arguments().mid(1)) == lumavert::SingleInstance::Role::secondary)
        return 0;
    return 0;
}
