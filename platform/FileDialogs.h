#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// The desktop's dialogs for choosing a file to open or a place to save one.
class FileDialogs
{
public:
    struct Filter
    {
        QString name;
        // Glob patterns such as "*.csv".
        QStringList patterns;
        // MIME types such as "audio/*", where the dialog takes them.
        QStringList mimeTypes {};
        bool operator==(const Filter&) const = default;
    };

    // A dialog choosing files to open.
    struct OpenRequest
    {
        QString title;
        // The line under the title, where the dialog shows one.
        QString message;
        // The confirming button's text; empty for the dialog's own.
        QString acceptLabel;
        std::vector<Filter> filters;
        bool multiple = false;
        // The X11 window the dialog belongs to; 0 for none.
        quint64 parentWindow = 0;
        bool operator==(const OpenRequest&) const = default;
    };

    virtual ~FileDialogs() = default;

    // The chosen file's absolute path; none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> openFile(QString title, std::vector<Filter> filters)
        = 0;
    // The chosen files' absolute local paths, folders left out; empty when the user cancels.
    // Without a dialog of its own, one file through `openFile`.
    virtual QCoro::Task<QStringList> openFiles(OpenRequest request)
    {
        auto opening = openFile(request.title, request.filters);
        const std::optional<QString> path = co_await opening;
        co_return path ? QStringList { *path } : QStringList {};
    }
    // Where to write; none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> saveFile(
        QString title, QString proposedName, std::vector<Filter> filters)
        = 0;
};

} // namespace lumavert
