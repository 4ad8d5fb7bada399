#include "app/shell/WeeklyReportWindowController.h"

#include "app/shell/WindowHost.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

namespace lumavert {

WeeklyReportWindowController::WeeklyReportWindowController(WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    m_model.setActions({ .chooseSavePath = [](const QString& fileName) -> std::optional<QString> {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString path = QFileDialog::getSaveFileName(
            nullptr, QString(), folder + QLatin1Char('/') + fileName);
        if (path.isEmpty())
            return std::nullopt;
        return path;
    } });
    // The desktop has no share sheet: the file's folder opens, the file ready to pass on.
    connect(&m_model, &WeeklyReportModel::shareRequested, this, [](const QString& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    });
}

void WeeklyReportWindowController::show(
    const QString& reportKey, const QString& html, const QString& printable)
{
    m_model.show(reportKey, html, printable);
    if (!m_window)
        m_window = m_host.open(QStringLiteral("WeeklyReportWindow"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject*>(&m_model) } });
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace lumavert
