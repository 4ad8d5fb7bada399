#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumavert"));
    QApplication::setDesktopFileName(QStringLiteral("ai.lumavert.mac"));
    return 0;
}
