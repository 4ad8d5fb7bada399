#include "core/meetings/MeetingCatchUp.h"

#include "base/TranslateLanguages.h"
#include "core/meetings/MeetingPiece.h"

#include <algorithm>

namespace lumavert::MeetingCatchUp {

Window window(std::optional<double> since, double now)
{
    double floor = std::max(now - 600, 0.0);
    if (since && *since >= floor)
        floor = *since;
    const double lower = std::min(std::max(now - 180, 0.0), floor);
    return { lower, std::max(now, lower) };
}

std::optional<QString> prompt(const std::vector<Meeting::Segment>& segments,
    const std::optional<QString>& language, const Window& window)
{
    std::vector<Meeting::Segment> kept;
    for (const auto& segment : segments) {
        if (segment.start.value_or(0) >= window.lower - 1)
            kept.push_back(segment);
    }
    if (kept.empty())
        return std::nullopt;
    const QString fixed = QStringLiteral(
        "The person recording this meeting (\"You\") looked away for a few minutes. Catch them up "
        "from the transcript below: 2\u20134 short bullet points. First anything said to them or "
        "asked of them, then decisions and new numbers or dates. Use only what the transcript "
        "says; never invent. No preamble.");
    const QString write = language && !language->isEmpty()
        ? QStringLiteral("Write in ") + TranslateLanguages::displayName(*language)
            + QLatin1Char('.')
        : QStringLiteral("Write in the language the transcript is in.");
    const QString transcript = QStringLiteral("Transcript:\n")
        + MeetingTranscript::textLines(kept).join(QLatin1Char('\n'));
    return fixed + QStringLiteral("\n\n") + write + QStringLiteral("\n\n") + transcript;
}

} // namespace lumavert::MeetingCatchUp
