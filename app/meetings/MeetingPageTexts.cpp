#include "app/meetings/MeetingPageTexts.h"

#include "app/pill/SuggestionPill.h"
#include "base/Text.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingText.h"

#include <QTextBoundaryFinder>

#include <cmath>

namespace lumavert::MeetingPageTexts {
namespace {

const QString dot = QStringLiteral(" · ");

} // namespace

QString trimmedSpaces(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

bool isImported(const Meeting& meeting)
{
    return meeting.isTranscription();
}

QString progressText(const Meeting& meeting, const std::optional<ImportQueue::Stage>& stage)
{
    using Case = ImportQueue::Stage::Case;
    if (!stage) {
        if (isImported(meeting) && meeting.kind() == Meeting::Kind::transcript)
            return QStringLiteral("Writing notes…");
        if (isImported(meeting) && meeting.transcript.empty())
            return QStringLiteral("Transcribing…");
        return QStringLiteral("Writing notes…");
    }
    switch (stage->value) {
    case Case::transcribing:
        if (stage->total < 2)
            return QStringLiteral("Transcribing…");
        return QStringLiteral("Transcribing part %1 of %2…")
            .arg(std::min(stage->done + 1, stage->total))
            .arg(stage->total);
    case Case::waiting:
        return QStringLiteral("Waiting…");
    case Case::reading:
        return meeting.hasVideo.value_or(false)
            ? QStringLiteral("Taking the audio out of the video…")
            : QStringLiteral("Reading the file…");
    case Case::matching:
        return QStringLiteral("Matching the voices…");
    case Case::naming:
        return QStringLiteral("Finding names…");
    case Case::writing:
        return QStringLiteral("Writing notes…");
    }
    return QStringLiteral("Writing notes…");
}

QString statusLine(const std::optional<ImportQueue::Stage>& finishing)
{
    if (finishing && finishing->value == ImportQueue::Stage::Case::matching)
        return QStringLiteral("Matching the voices…");
    if (finishing && finishing->value == ImportQueue::Stage::Case::naming)
        return QStringLiteral("Finding names…");
    return QStringLiteral("Writing notes. Less than a minute.");
}

QString clockText(double seconds)
{
    return SuggestionPill::clockText(seconds);
}

QString lineTime(double seconds)
{
    const qint64 s = std::isfinite(seconds) && seconds > 0 && seconds < 1e12 ? qint64(seconds) : 0;
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

QString rowSubtitle(
    const Meeting& meeting, const std::optional<QString>& snippet, const QLocale& locale)
{
    RowDates dates(locale);
    return rowSubtitle(rowSubtitleLead(meeting, dates), meeting, snippet);
}

RowDates::RowDates(const QLocale& locale)
    : m_locale(MeetingText::shownLocale(locale))
    , m_dateFormat(MeetingText::dateFormat(m_locale))
    , m_timeFormat(Text::shortTimeFormat(m_locale))
    , m_exact(m_timeFormat.contains(u's') || m_timeFormat.contains(u'z'))
{
}

QString RowDates::date(const QDate& date)
{
    auto found = m_dates.find(date);
    if (found == m_dates.end())
        found = m_dates.insert(date, m_locale.toString(date, m_dateFormat));
    return *found;
}

QString RowDates::time(const QTime& time)
{
    if (m_exact)
        return m_locale.toString(time, m_timeFormat);
    const int minute = time.hour() * 60 + time.minute();
    auto found = m_times.find(minute);
    if (found == m_times.end())
        found = m_times.insert(minute, m_locale.toString(time, m_timeFormat));
    return *found;
}

QString rowSubtitleLead(const Meeting& meeting, RowDates& dates)
{
    const QDateTime local = meeting.startedAt.toLocalTime();
    QString lead = dates.date(local.date()) + u' ' + dates.time(local.time());
    if (meeting.duration > 0)
        lead += dot + meeting.durationText();
    return lead;
}

QString rowSubtitle(
    const QString& lead, const Meeting& meeting, const std::optional<QString>& snippet)
{
    QString line = lead;
    if (snippet)
        line += dot + *snippet;
    else if (meeting.status.value == Meeting::Status::Case::ready && !meeting.summary.isEmpty())
        line += dot + meeting.summary;
    else if (meeting.sourceName)
        line += dot + *meeting.sourceName;
    // One line: the row cuts the rest.
    return line.replace(u'\n', u' ');
}

QString metaLine(const Meeting& meeting, const QLocale& locale)
{
    const QLocale shown = MeetingText::shownLocale(locale);
    const QDateTime local = meeting.startedAt.toLocalTime();
    QString line = shown.toString(local.date(), MeetingText::dateFormat(shown)) + u' '
        + shown.toString(local.time(), Text::shortTimeFormat(shown));
    if (meeting.duration > 0)
        line += dot + meeting.durationText();
    if (meeting.sourceName)
        line += QStringLiteral(" · from ") + *meeting.sourceName;
    return line;
}

QStringList ownerSplit(const QString& entry)
{
    qsizetype from = 0;
    while (from < entry.size() && entry[from] == u':')
        ++from;
    const qsizetype colon = entry.indexOf(u':', from);
    QStringList pieces;
    if (colon < 0) {
        pieces.append(entry.mid(from));
    } else {
        pieces.append(entry.mid(from, colon - from));
        pieces.append(entry.mid(colon + 1));
    }
    QStringList kept;
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            continue;
        kept.append(trimmedSpaces(piece));
    }
    return kept;
}

OwnedTask ownerAndTask(const QString& entry)
{
    const QStringList pieces = ownerSplit(entry);
    if (pieces.size() == 2 && pieces[0].size() < 31)
        return { pieces[0], pieces[1] };
    return { {}, entry };
}

QString copyTasksTitle(qsizetype count, bool copied)
{
    if (copied)
        return QStringLiteral("Copied");
    if (count == 1)
        return QStringLiteral("Copy my task");
    return QStringLiteral("Copy my %1 tasks").arg(count);
}

std::optional<qsizetype> jumpPick(const std::vector<Meeting::Segment>& transcript, double time)
{
    std::optional<qsizetype> first;
    for (qsizetype i = qsizetype(transcript.size()) - 1; i >= 0; --i) {
        const auto& start = transcript[size_t(i)].start;
        if (!start)
            continue;
        first = i;
        if (*start < time + 1.0)
            return i;
    }
    return first;
}

std::vector<qsizetype> matchingLines(
    const std::vector<Meeting::Segment>& transcript, const QString& search)
{
    const QString needle = trimmedSpaces(search);
    std::vector<qsizetype> indexes;
    for (qsizetype i = 0; i < qsizetype(transcript.size()); ++i) {
        const auto& line = transcript[size_t(i)];
        if (needle.isEmpty() || line.text.contains(needle, Qt::CaseInsensitive)
            || line.speaker.contains(needle, Qt::CaseInsensitive))
            indexes.push_back(i);
    }
    return indexes;
}

QString transcriptCopy(const Meeting& meeting)
{
    QStringList lines;
    for (const auto& line : meeting.transcript)
        lines.append(line.speaker + QStringLiteral(": ") + line.text);
    return lines.join(u'\n');
}

bool hasSpeakers(const Meeting& meeting)
{
    return MeetingTranscript::speakers(meeting.transcript).size() >= 2;
}

QString speakersLine(const Meeting& meeting)
{
    return MeetingTranscript::speakers(meeting.transcript).join(QStringLiteral(", "));
}

std::optional<QString> bannerText(const Meeting& meeting, bool rewriting, bool reviewing)
{
    if (rewriting)
        return QStringLiteral("Updating the notes from the transcript…");
    if (reviewing)
        return QStringLiteral("Double-checking the notes against the transcript…");
    if (meeting.notesOutdated.value_or(false))
        return QStringLiteral("The transcript changed since these notes were written.");
    return std::nullopt;
}

std::vector<MenuItem> moreMenu(
    const Meeting& meeting, bool audioCopy, bool originalShown, bool keptAudio)
{
    const bool ready = meeting.status.value == Meeting::Status::Case::ready;
    const bool imported = isImported(meeting);
    const MenuItem separator { QStringLiteral("separator"), {} };
    std::vector<MenuItem> items;
    if (ready && !meeting.transcript.empty()) {
        // The language list of the submenu waits; the one choice offered is its first.
        items.push_back({ QStringLiteral("rewrite"),
            QStringLiteral("Rewrite Notes in the Meeting's Language") });
        items.push_back(separator);
    }
    if (imported && audioCopy)
        items.push_back({ QStringLiteral("saveAudio"),
            meeting.hasVideo.value_or(false) ? QStringLiteral("Save the Video's Audio As…")
                                             : QStringLiteral("Save Audio As…") });
    if (imported && originalShown)
        items.push_back(
            { QStringLiteral("showOriginal"), QStringLiteral("Show Original in Folder") });
    if (ready && imported && keptAudio) {
        items.push_back(separator);
        items.push_back({ QStringLiteral("deleteAudio"), QStringLiteral("Delete Audio…") });
    }
    items.push_back(separator);
    items.push_back({ QStringLiteral("delete"),
        QStringLiteral("Delete ") + meeting.kindWord() + QStringLiteral("…"), true });
    return items;
}

QString deleteButton(const Meeting& meeting)
{
    return QStringLiteral("Delete ") + meeting.kindWord();
}

QString deleteMessage(const Meeting& meeting)
{
    if (isImported(meeting))
        return QStringLiteral("The notes, transcript and Lumavert's copy of the audio are removed "
                              "from this computer. Your original file isn't touched.");
    return QStringLiteral("The recording and notes are removed from this computer.");
}

QString cutToBytes(const QString& text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        if (text.left(next).toUtf8().size() > bytes)
            break;
        kept = next;
    }
    return text.left(kept);
}

} // namespace lumavert::MeetingPageTexts
