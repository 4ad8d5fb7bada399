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
    // Every dialog opens above the application's own floating panels.
    static void raiseAbovePanels(QFileDialog& dialog);
};

} // namespace lumavert
