#include "app/shell/WidgetFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace lumavert {

QString WidgetFileDialogs::nameFilters(const std::vector<Filter>& filters)
{
    QStringList parts;
    for (const auto& filter : filters)
        parts.append(filter.name + QStringLiteral(" (") + filter.patterns.join(QLatin1Char(' '))
            + QLatin1Char(')'));
    return parts.join(QStringLiteral(";;"));
}

QCoro::Task<std::optional<QString>> WidgetFileDialogs::openFile(
    QString title, std::vector<Filter> filters)
{
    const QString path
        = QFileDialog::getOpenFileName(nullptr, title, QDir::homePath(), nameFilters(filters));
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<QStringList> WidgetFileDialogs::openFiles(OpenRequest request)
{
    QFileDialog dialog(nullptr, request.title, QDir::homePath());
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    std::vector<Filter> filters = request.filters;
    filters.push_back({ QStringLiteral("All files"), { QStringLiteral("*") } });
    dialog.setNameFilters(nameFilters(filters).split(QStringLiteral(";;")));
    if (!request.acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    if (dialog.exec() != QDialog::Accepted)
        co_return QStringList {};
    QStringList paths;
    for (const QString& path : dialog.selectedFiles())
        if (!QFileInfo(path).isDir())
            paths << path;
    co_return paths;
}

QCoro::Task<std::optional<QString>> WidgetFileDialogs::saveFile(
    QString title, QString proposedName, std::vector<Filter> filters)
{
    const QString path = QFileDialog::getSaveFileName(
        nullptr, title, QDir::home().filePath(proposedName), nameFilters(filters));
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

} // namespace lumavert
