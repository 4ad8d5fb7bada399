#include "core/meetings/TranscriptExport.h"

#include "base/Text.h"
#include "base/TranslateLanguages.h"
#include "core/meetings/TranscriptTiming.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace lumavert::TranscriptExport {
namespace {

bool hasArabic(const QString& line)
{
    for (char32_t c : line.toUcs4()) {
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFDFF)
            || (c >= 0xFE70 && c <= 0xFEFF))
            return true;
    }
    return false;
}

} // namespace

std::vector<std::pair<std::optional<QString>, QString>> lines(const Meeting& meeting)
{
    std::set<QString> names;
    for (const Meeting::Segment& segment : meeting.transcript)
        names.insert(segment.speaker.normalized(QString::NormalizationForm_C));
    const bool named = names.size() >= 2;
    std::vector<std::pair<std::optional<QString>, QString>> out;
    for (const Meeting::Segment& segment : meeting.transcript)
        out.emplace_back(named ? std::optional(segment.speaker) : std::nullopt, segment.text);
    return out;
}

QString text(const Meeting& meeting, const QString& dateText)
{
    QStringList out { meeting.displayTitle(),
        dateText + QString::fromUtf8(" \u00b7 ") + meeting.durationText(), QString() };
    for (const auto& [speaker, line] : lines(meeting)) {
        out << (speaker ? *speaker + QStringLiteral(": ") + line : line);
        out << QString();
    }
    if (meeting.gist && !meeting.gist->isEmpty())
        out << QStringLiteral("Summary") << *meeting.gist << QString();
    for (const Meeting::SavedTranslation& translation :
        meeting.translations.value_or(std::vector<Meeting::SavedTranslation> {})) {
        out << QStringLiteral("Translation (")
                + TranslateLanguages::displayName(translation.language) + u')'
            << translation.text << QString();
    }
    return out.join(u'\n').trimmed() + u'\n';
}

QStringList pieces(const QString& sentence, int limit)
{
    QStringList lines;
    QString line;
    int length = 0;
    for (const QString& word : sentence.split(u' ', Qt::SkipEmptyParts)) {
        const int size = Text::graphemeCount(word);
        if (line.isEmpty()) {
            line = word;
            length = size;
        } else if (length + 1 + size <= limit) {
            line += u' ' + word;
            length += 1 + size;
        } else {
            lines << line;
            line = word;
            length = size;
        }
    }
    if (!line.isEmpty())
        lines << line;
    for (QString& l : lines)
        if (hasArabic(l))
            l.prepend(QChar(0x200F));
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); i += 2)
        out << (i + 1 < lines.size() ? lines[i] + u'\n' + lines[i + 1] : lines[i]);
    return out;
}

QString srtTime(double seconds)
{
    // Beyond a million hours nothing readable is left to write; also keeps the cast defined.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 3.6e9) : 0.0;
    const qint64 ms = std::llround(clamped * 1000);
    const qint64 hours = ms / 3'600'000;
    const qint64 minutes = ms / 60'000 - hours * 60;
    const qint64 secs = ms / 1000 - (ms / 60'000) * 60;
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", hours, minutes, secs, ms % 1000);
}

QString srt(const Meeting& meeting)
{
    QStringList cues;
    int number = 0;
    for (const TranscriptTiming::TimedSentence& sentence :
        TranscriptTiming::sentences(meeting.transcript, meeting.duration)) {
        const QStringList parts = pieces(sentence.text);
        const double n = double(parts.size());
        for (qsizetype j = 0; j < parts.size(); ++j) {
            const double span = sentence.end - sentence.start;
            const double start = sentence.start + double(j) * span / n;
            const double end = sentence.start + double(j + 1) * span / n;
            cues << QString::number(++number) + u'\n' + srtTime(start) + QStringLiteral(" --> ")
                    + srtTime(std::max(end, start + shortestCue)) + u'\n' + parts[j] + u'\n';
        }
    }
    return cues.join(u'\n');
}

} // namespace lumavert::TranscriptExport
