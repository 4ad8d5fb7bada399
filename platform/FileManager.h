#pragma once

#include <QString>

namespace lumavert {

// The desktop's file manager: shows a file selected in its folder, never opens it.
class FileManager
{
public:
    virtual ~FileManager() = default;
    // Asks for a window with the item at this absolute path selected; false when the request
    // could not be sent.
    virtual bool showItem(const QString& path) = 0;
};

} // namespace lumavert
