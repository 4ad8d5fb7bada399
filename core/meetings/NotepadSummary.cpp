#include "core/meetings/NotepadSummary.h"

#include "base/Text.h"

#include <cmath>

namespace lumavert::NotepadSummary {

State state(bool recording, const std::optional<Meeting>& meeting)
{
    if (recording)
        return State::placeholder;
    if (!meeting)
        return State::nothing;
    switch (meeting->status.value) {
    case Meeting::Status::Case::processing:
        return State::steps;
    case Meeting::Status::Case::failed:
        return State::failed;
    case Meeting::Status::Case::ready:
    case Meeting::Status::Case::recording:
        break;
    }
    // Notes that came back with lists but no summary are finished too: no step would end.
    const bool lists = !meeting->actionItems.isEmpty()
        || !meeting->decisions.value_or(QStringList {}).isEmpty()
        || !meeting->openQuestions.value_or(QStringList {}).isEmpty()
        || !meeting->keyPoints.value_or(QStringList {}).isEmpty();
    return meeting->summary.isEmpty() && !lists ? State::steps : State::finished;
}

qint64 readingMinutes(const Meeting& meeting)
{
    const qint64 words = Text::whitespaceWordCount(meeting.plainNotes());
    return std::max<qint64>(1, (words + 219) / 220);
}

std::vector<Section> sections(const Meeting& meeting)
{
    const std::vector<Section> all {
        { QStringLiteral("Decisions"), QStringLiteral("checkmark"),
            meeting.decisions.value_or(QStringList {}) },
        { QStringLiteral("Next steps"), QStringLiteral("circle"), meeting.actionItems },
        { QStringLiteral("Still open"), QStringLiteral("questionmark"),
            meeting.openQuestions.value_or(QStringList {}) },
        { QStringLiteral("Key points"), QStringLiteral("•"),
            meeting.keyPoints.value_or(QStringList {}) },
    };
    std::vector<Section> shown;
    for (const auto& section : all)
        if (!section.items.isEmpty())
            shown.push_back(section);
    return shown;
}

qint64 callMinutes(double duration)
{
    if (!std::isfinite(duration) || duration <= 0)
        return 1;
    return std::max<qint64>(1, qint64(std::min(duration, 1e12) / 60));
}

Steps steps(const Meeting& meeting, bool reviewing)
{
    if (meeting.transcript.empty())
        return { 1,
            { QStringLiteral("Transcribing your %1-minute call").arg(callMinutes(meeting.duration)),
                QStringLiteral("Putting a name on every line") } };
    if (reviewing)
        return { 3, { QStringLiteral("Checking the notes against the transcript") } };
    return { 2,
        { QStringLiteral("Finding decisions and next steps"),
            QStringLiteral("Writing the summary") } };
}

QString sentence(const Steps& steps, qint64 tick)
{
    if (steps.sentences.isEmpty())
        return {};
    const qint64 count = steps.sentences.size();
    return steps.sentences[qsizetype(((tick % count) + count) % count)];
}

} // namespace lumavert::NotepadSummary
