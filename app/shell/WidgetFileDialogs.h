#pragma once

#include "platform/FileDialogs.h"

class QFileDialog;

namespace lumavert {

// Qt's own file dialogs, for desktops without a file-chooser portal. Modal.
class WidgetFileDialogs final : public FileDialogs
{
public:
    QCoro::Task<std::optional<QString>> openFile(
        QString title, std::vector<Filter> filters) override;
    QCoro::Task<QStringList> openFiles(OpenRequest request) override;
    QCoro::Task<std::optional<QString>> saveFile(
        QString title, QString proposedName, std::vector<Filter> filters) override;

    // "Name (*.a *.b);;Other (*.c)".
    static QString nameFilters(const std::vector<Filter>& filters);
    // The dialogs keep the folders last seen in Qt's own settings file; like every file of
    // ours it is the user's alone. Qt rewrites it keeping the mode it finds, so the file is
    // made, or set, 0600 before a dialog writes it.
    static void keepHistoryPrivate();
    static QCoro::Task<> leaveTheCaller();
    // Every dialog opens above the application's own floating panels.
    static void raiseAbovePanels(QFileDialog& dialog);
};

} // namespace lumavert
