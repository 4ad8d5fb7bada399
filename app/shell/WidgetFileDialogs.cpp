#include "app/shell/WidgetFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <qcoro/qcorotimer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {

void WidgetFileDialogs::raiseAbovePanels(QFileDialog& dialog)
{
    // The floating panels (a voice message, the notepad) stay above ordinary windows; the
    // dialog one of them opened must come above them, or its buttons are hidden.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
}

QString WidgetFileDialogs::nameFilters(const std::vector<Filter>& filters)
{
    QStringList parts;
    for (const auto& filter : filters)
        parts.append(filter.name + QStringLiteral(" (") + filter.patterns.join(QLatin1Char(' '))
            + QLatin1Char(')'));
    return parts.join(QStringLiteral(";;"));
}

void WidgetFileDialogs::keepHistoryPrivate()
{
    const QString path = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    QDir().mkpath(QFileInfo(path).path());
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    ::close(fd);
}

QCoro::Task<> WidgetFileDialogs::leaveTheCaller()
{
    // A dialog runs an event loop of its own until it closes: run inside the handler that asked
    // for it, it holds that handler's answer back, and a screen reader's press waits on it.
    auto later = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await later;
}

QCoro::Task<std::optional<QString>> WidgetFileDialogs::openFile(
    QString title, std::vector<Filter> filters)
{
    keepHistoryPrivate();
    auto turn = leaveTheCaller();
    co_await turn;
    QFileDialog dialog(nullptr, title, QDir::homePath(), nameFilters(filters));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    raiseAbovePanels(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog.selectedFiles().constFirst();
}

QCoro::Task<QStringList> WidgetFileDialogs::openFiles(OpenRequest request)
{
    keepHistoryPrivate();
    auto turn = leaveTheCaller();
    co_await turn;
    QFileDialog dialog(nullptr, request.title, QDir::homePath());
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    std::vector<Filter> filters = request.filters;
    filters.push_back({ QStringLiteral("All files"), { QStringLiteral("*") } });
    dialog.setNameFilters(nameFilters(filters).split(QStringLiteral(";;")));
    if (!request.acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    raiseAbovePanels(dialog);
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
    keepHistoryPrivate();
    auto turn = leaveTheCaller();
    co_await turn;
    QFileDialog dialog(nullptr, title, QDir::home().filePath(proposedName), nameFilters(filters));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    raiseAbovePanels(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog.selectedFiles().constFirst();
}

} // namespace lumavert
