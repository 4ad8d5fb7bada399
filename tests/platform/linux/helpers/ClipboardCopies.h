#pragma once

#include "platform/Pasteboard.h"

#include <QStringLiteral>

namespace lumavert::test {

// A copy as rich applications make it: text under both of its names, markup and an image.
inline Pasteboard::Item richCopy()
{
    return { { Pasteboard::plainTextType, "rich words" },
        { QStringLiteral("text/plain"), "rich words" },
        { QStringLiteral("text/html"), "<b>rich</b> words" },
        { QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) } };
}

// A password manager's copy.
inline Pasteboard::Item secretCopy()
{
    return { { Pasteboard::plainTextType, "hunter2" }, { QStringLiteral("text/plain"), "hunter2" },
        { QStringLiteral("x-kde-passwordManagerHint"), "secret" } };
}

} // namespace lumavert::test
