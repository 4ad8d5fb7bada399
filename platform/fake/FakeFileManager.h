#pragma once

#include "platform/FileManager.h"

#include <QStringList>

namespace lumavert {

// Records the items asked for.
class FakeFileManager final : public FileManager
{
public:
    QStringList shown;
    bool answer = true;

    bool showItem(const QString& path) override
    {
        shown << path;
        return answer;
    }
};

} // namespace lumavert
