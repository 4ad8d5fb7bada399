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
        bool operator==(const Filter&) const = default;
    };

    virtual ~FileDialogs() = default;

    // The chosen file's absolute path; none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> openFile(QString title, std::vector<Filter> filters)
        = 0;
    // Where to write; none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> saveFile(
        QString title, QString proposedName, std::vector<Filter> filters)
        = 0;
};

} // namespace lumavert
