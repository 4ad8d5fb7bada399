#pragma once

#include "base/ModelImage.h"
#include "base/TranscriptionError.h"
#include "core/agent/AskAnswer.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QString>

#include <tl/expected.hpp>

#include <optional>
#include <vector>

namespace lumavert::AskEngine {

inline const QString model = QStringLiteral("gemini-3.5-flash");
// The reply's first line when the model wrote paste-ready text.
inline const QString writeMark = QStringLiteral("[[write]]");

inline constexpr int turnLimit = 6;
inline constexpr int pointedLimit = 2000;
inline constexpr int screenLimit = 8000;

// The generateContent body of one Ask question, grounded on Google Search when `search` is set.
QJsonObject requestBody(const QString& question, const std::vector<AskTurn>& turns, bool search,
    const std::optional<QString>& screen, const std::optional<QString>& pointed,
    const std::vector<ModelImage>& images, const QDateTime& now, const QLocale& locale);

QString systemPrompt(const QDateTime& now, const QLocale& locale);

// The answer and its sources; fails only where the reply's text cannot be read.
tl::expected<AskAnswer, TranscriptionError> parse(const QByteArray& body);

// The answer without Markdown emphasis and with bullets as "• ", for copying or sending.
QString plainText(const QString& text);

} // namespace lumavert::AskEngine
