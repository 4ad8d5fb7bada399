#include "core/meetings/Meeting.h"

#include <QSet>

#include <algorithm>

namespace lumavert {

void Meeting::setGist(const QString& text, const QString& language)
{
    gist = text;
    gistLanguage = language;
}

void Meeting::removeTranslation(const QString& language)
{
    if (!translations)
        return;
    std::erase_if(
        *translations, [&](const SavedTranslation& entry) { return entry.language == language; });
}

QString Meeting::messageText() const
{
    QSet<QString> speakers;
    for (const Segment& segment : transcript)
        speakers.insert(segment.speaker);
    QStringList parts;
    parts.reserve(qsizetype(transcript.size()));
    const bool named = speakers.size() >= 2;
    for (const Segment& segment : transcript)
        parts.append(named ? segment.speaker + QStringLiteral(": ") + segment.text : segment.text);
    return parts.join(named ? QStringLiteral("\n") : QStringLiteral(" "));
}

} // namespace lumavert
