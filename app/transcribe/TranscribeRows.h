#pragma once

#include "app/meetings/ImportQueue.h"
#include "app/pill/RecordingWaveform.h"
#include "core/meetings/Meeting.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace lumavert {

// The words and small decisions of one row of the Transcribe page and of its drop card.
namespace TranscribeRows {

// The symbol of the item's kind.
QString symbolName(const Meeting& meeting);
// "Voice message", "Recording", "Transcript" or "Meeting".
QString kindWord(const Meeting& meeting);
// The English name of the tag's language (the part before its first "-"); none for a missing or
// empty tag or a code without a name.
std::optional<QString> languageName(const std::optional<QString>& tag);
// Date and short time, the length when there is one, the spoken language when named; " · ".
QString detailsLine(const Meeting& meeting, const QLocale& locale);
// The progress line's text while the item is recorded or processed.
QString progressText(const Meeting& meeting, const std::optional<ImportQueue::Stage>& stage);
// True when the progress line shows the waveform rather than the spinner.
bool showsWaveform(const Meeting& meeting);
RecordingWaveform::Phase phase(
    const Meeting& meeting, const std::optional<ImportQueue::Stage>& stage);
QString phaseName(RecordingWaveform::Phase phase);
// The ready item's one-line excerpt: a non-voice item's summary, else its transcript; may be empty.
QString excerpt(const Meeting& meeting);

} // namespace TranscribeRows
} // namespace lumavert
