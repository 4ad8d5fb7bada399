#include "app/shell/WidgetFileDialogs.h"

#include <QDir>
#include <QFileDialog>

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
