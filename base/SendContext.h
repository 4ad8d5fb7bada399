#pragma once

#include <QString>

namespace lumavert {

// What the request about to be sent carries. Counts are zero when they do not apply.
struct SendContext
{
    QString purpose;
    int textWords = 0;
    int selectionWords = 0;
    int vocabularyTerms = 0;
    int windowNames = 0;
    int spellingPairs = 0;
    int screenChars = 0;
    bool windowTitle = false;
    int screenshots = 0;

    SendContext() = default;
    explicit SendContext(QString purpose)
        : purpose(std::move(purpose))
    {
    }

    bool operator==(const SendContext&) const = default;
};

} // namespace lumavert
