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

    // The public base address of the Gemini API.
    static QUrl publicEndpoint()
    {
        return QUrl(QStringLiteral("https://generativelanguage.googleapis.com"));
    }

    bool operator==(const GeminiConfig&) const = default;
};

} // namespace lumavert
