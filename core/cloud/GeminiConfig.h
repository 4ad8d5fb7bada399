#pragma once

#include <QString>
#include <QUrl>

namespace lumavert {

// Where Gemini requests go and which models serve them.
struct GeminiConfig
{
    QUrl endpoint;
    QString transcribeModel;
    QString cleanupModel;

    bool operator==(const GeminiConfig&) const = default;
};

} // namespace lumavert
