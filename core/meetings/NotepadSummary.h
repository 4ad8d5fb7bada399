#pragma once

#include "core/meetings/Meeting.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// What the notepad's summary tab shows of a meeting's notes: which of its states, the reading
// time, the sections, and the steps shown while the notes are written.
namespace NotepadSummary {

enum class State { nothing, placeholder, steps, failed, finished };

// While recording, the placeholder; idle without a meeting, nothing; else by the status. Notes
// that are ready or recording are finished once they hold a summary or any list; until then
// the steps show.
State state(bool recording, const std::optional<Meeting>& meeting);

// Minutes to read the meeting's plain-text notes at 220 words a minute, at least 1.
qint64 readingMinutes(const Meeting& meeting);

struct Section
{
    QString title;
    // A symbol name, or "•" drawn as text.
    QString mark;
    QStringList items;
    bool operator==(const Section&) const = default;
};
// Decisions, Next steps, Still open and Key points, each only when it has items.
std::vector<Section> sections(const Meeting& meeting);

// The steps while the notes are written: which stage, and its sentences in turn.
struct Steps
{
    int stage = 1;
    QStringList sentences;
    bool operator==(const Steps&) const = default;
};
// Whole minutes of the call, truncated, at least 1; a length that is not a finite positive
// number counts as under a minute.
qint64 callMinutes(double duration);
Steps steps(const Meeting& meeting, bool reviewing);
// The sentence shown after `tick` ticks.
QString sentence(const Steps& steps, qint64 tick);

} // namespace NotepadSummary
} // namespace lumavert
