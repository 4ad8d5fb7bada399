#pragma once

#include "platform/FileDialogs.h"

namespace lumavert {

// Answers with the paths the test sets; none stands for a cancelled dialog.
class FakeFileDialogs final : public FileDialogs
{
public:
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    int opens = 0;
    int saves = 0;
    QString lastProposedName;
    std::vector<Filter> lastFilters;
    QStringList openFilesAnswer;
    std::optional<OpenRequest> lastRequest;

    QCoro::Task<QStringList> openFiles(OpenRequest request) override
    {
        ++opens;
        lastFilters = request.filters;
        lastRequest = std::move(request);
        co_return openFilesAnswer;
    }

    QCoro::Task<std::optional<QString>> openFile(QString, std::vector<Filter> filters) override
    {
        ++opens;
        lastFilters = std::move(filters);
        co_return openAnswer;
    }
    QCoro::Task<std::optional<QString>> saveFile(
        QString, QString proposedName, std::vector<Filter> filters) override
    {
        ++saves;
        lastProposedName = proposedName;
        lastFilters = std::move(filters);
        co_return saveAnswer;
    }
};

} // namespace lumavert
