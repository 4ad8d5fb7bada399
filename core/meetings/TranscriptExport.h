#pragma once

#include "core/meetings/Meeting.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

// A meeting's transcript as plain text and as SubRip subtitles.
namespace TranscriptExport {

constexpr int lineLimit = 42;
constexpr double shortestCue = 0.5;

// One (speaker, text) per segment; the speaker only when the transcript has two or more.
std::vector<std::pair<std::optional<QString>, QString>> lines(const Meeting& meeting);
// Title, `dateText` and duration, the lines, the summary and the saved translations.
QString text(const Meeting& meeting, const QString& dateText);
QString srt(const Meeting& meeting);

// The sentence in lines of at most `limit` characters (a longer word stands alone), two lines
// to a subtitle; a line with Arabic script is led by a right-to-left mark.
QStringList pieces(const QString& sentence, int limit = lineLimit);
// "hh:mm:ss,mmm"; hours may take more digits.
QString srtTime(double seconds);

} // namespace TranscriptExport
} // namespace lumavert
