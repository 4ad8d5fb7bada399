#include "core/meetings/MeetingText.h"

#include "base/Text.h"
#include "core/meetings/MeetingNotes.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/NotesHeadings.h"
#include "core/meetings/SpeakerMatch.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace lumavert::MeetingText {
namespace {

QString trimmed(const QString& text)
{
    return text.trimmed();
}

// Replaces `old` as a whole word (not next to a letter or a number) by `name`, taken literally.
class WholeWord
{
public:
    WholeWord(const QString& old, const QString& name)
        : m_pattern(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(old)
            + QStringLiteral("(?![\\p{L}\\p{N}])"))
        , m_name(name)
    {
    }

    QString operator()(const QString& text) const
    {
        if (!m_pattern.isValid())
            return text;
        QString out;
        qsizetype last = 0;
        auto it = m_pattern.globalMatch(text);
        while (it.hasNext()) {
            const auto match = it.next();
            out += QStringView(text).mid(last, match.capturedStart() - last);
            out += m_name;
            last = match.capturedEnd();
        }
        out += QStringView(text).mid(last);
        return out;
    }
    void apply(QStringList& texts) const
    {
        for (QString& text : texts)
            text = (*this)(text);
    }

private:
    QRegularExpression m_pattern;
    QString m_name;
};

} // namespace

bool isGenericSpeaker(const QString& label)
{
    return SpeakerMatch::isGeneric(label);
}

QStringList unnamedSpeakers(const Meeting& meeting)
{
    QStringList labels;
    for (const auto& segment : meeting.transcript) {
        if (isGenericSpeaker(segment.speaker) && !labels.contains(segment.speaker))
            labels.append(segment.speaker);
    }
    return labels;
}

std::optional<Meeting> renameSpeaker(Meeting meeting, const QString& old, const QString& name)
{
    const QString newName = trimmed(name);
    if (newName.isEmpty()) {
        if (old.isEmpty())
            return meeting;
        return std::nullopt;
    }
    if (newName == old)
        return meeting;
    if (meeting.nameGuesses) {
        meeting.nameGuesses->remove(old);
        if (meeting.nameGuesses->isEmpty())
            meeting.nameGuesses.reset();
    }
    if (meeting.namesFound) {
        meeting.namesFound->removeAll(old);
        if (meeting.namesFound->isEmpty())
            meeting.namesFound.reset();
    }
    for (auto& segment : meeting.transcript) {
        if (segment.speaker == old)
            segment.speaker = newName;
    }
    // An empty name is no word: the notes have nothing to rename.
    if (old.isEmpty())
        return meeting;
    const WholeWord replace(old, newName);
    const QString prefix = old + QLatin1Char(':');
    for (QString& item : meeting.actionItems) {
        // Renamed once: the leading name, then the rest, never the new name again.
        if (item.startsWith(prefix))
            item = newName + replace(item.mid(old.size()));
        else
            item = replace(item);
    }
    meeting.summary = replace(meeting.summary);
    for (auto* list : { &meeting.keyPoints, &meeting.decisions, &meeting.openQuestions }) {
        if (*list)
            replace.apply(**list);
    }
    if (meeting.topics) {
        for (auto& topic : *meeting.topics) {
            topic.title = replace(topic.title);
            replace.apply(topic.points);
        }
    }
    return meeting;
}

std::vector<Meeting::Segment> nameLoneSpeaker(
    std::vector<Meeting::Segment> segments, const QStringList& names)
{
    QStringList others;
    for (const QString& name : names) {
        const QString cleaned = trimmed(name);
        if (!cleaned.isEmpty())
            others.append(cleaned);
    }
    QSet<QString> labels;
    for (const auto& segment : segments) {
        if (segment.speaker != u"You")
            labels.insert(segment.speaker);
    }
    if (others.size() != 1 || labels.size() != 1 || !isGenericSpeaker(*labels.begin()))
        return segments;
    const QString label = *labels.begin();
    for (auto& segment : segments) {
        if (segment.speaker == label)
            segment.speaker = others.first();
    }
    return segments;
}

Meeting editLine(Meeting meeting, qsizetype index, const QString& text)
{
    if (index < 0 || index >= qsizetype(meeting.transcript.size()))
        return meeting;
    const QString cleaned = trimmed(text);
    auto& segment = meeting.transcript[std::size_t(index)];
    if (cleaned.isEmpty()) {
        meeting.transcript.erase(meeting.transcript.begin() + index);
    } else if (cleaned == segment.text) {
        return meeting;
    } else {
        segment.text = cleaned;
    }
    meeting.notesOutdated = true;
    return meeting;
}

QString escape(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return out;
}

QLocale shownLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString dateFormat(const QLocale& locale)
{
    // The weekday and the separator that joins it, at either end or inside.
    static const QRegularExpression weekday(
        QStringLiteral("^dddd[,.]?\\s*|[,.]?\\s*dddd$|(?<!d)dddd(?!d)"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(weekday);
    return format.trimmed();
}

QString dateText(const QDateTime& startedAt)
{
    const QLocale locale = shownLocale();
    const QDateTime local = startedAt.toLocalTime();
    return locale.toString(local.date(), dateFormat(locale)) + QLatin1Char(' ')
        + locale.toString(local.time(), Text::shortTimeFormat(locale));
}

QString htmlList(const QStringList& items, bool checkboxes)
{
    QString out = QStringLiteral("<ul>");
    for (const QString& item : items) {
        out += QStringLiteral("<li dir=\"auto\">");
        if (checkboxes)
            out += QStringLiteral("\u2610 ");
        out += escape(item) + QStringLiteral("</li>");
    }
    return out + QStringLiteral("</ul>");
}

QString htmlTranscriptLine(const QString& line)
{
    const qsizetype colon = line.indexOf(QStringLiteral(": "));
    if (colon < 0)
        return QStringLiteral("<p dir=\"auto\">") + escape(line) + QStringLiteral("</p>");
    return QStringLiteral("<p dir=\"auto\"><b>") + escape(line.left(colon))
        + QStringLiteral("</b>: ") + escape(line.mid(colon + 2)) + QStringLiteral("</p>");
}

QString html(const Meeting& meeting, const MyNotes& notes, bool includeTranscript)
{
    const NotesHeadings headings = NotesHeadings::forMeeting(meeting);
    QStringList parts;
    const auto heading = [&parts](const QString& text) {
        parts << QStringLiteral("<h2 dir=\"auto\">") + escape(text) + QStringLiteral("</h2>");
    };
    const auto section = [&](const QString& title, const QStringList& items, bool checkboxes) {
        if (items.isEmpty())
            return;
        heading(title);
        parts << htmlList(items, checkboxes);
    };
    parts << QStringLiteral("<meta charset=\"utf-8\"><h1 dir=\"auto\">")
            + escape(meeting.defaultTitle()) + QStringLiteral("</h1>");
    parts << QStringLiteral("<p><i>") + escape(dateText(meeting.startedAt))
            + QStringLiteral(" \u00b7 ") + escape(meeting.durationText())
            + QStringLiteral("</i></p>");
    if (!meeting.summary.isEmpty()) {
        heading(headings.summary);
        parts << QStringLiteral("<p dir=\"auto\">") + escape(meeting.summary)
                + QStringLiteral("</p>");
    }
    section(headings.keyPoints, meeting.keyPoints.value_or(QStringList {}), false);
    if (!notes.isBlank())
        section(headings.myNotes, notes.timedLines(), false);
    section(headings.decisions, meeting.decisions.value_or(QStringList {}), false);
    section(headings.openQuestions, meeting.openQuestions.value_or(QStringList {}), false);
    section(headings.nextSteps, meeting.actionItems, true);
    if (meeting.topics && !meeting.topics->empty()) {
        heading(headings.discussion);
        for (const Meeting::Topic& topic : *meeting.topics) {
            QString title = QStringLiteral("<h3 dir=\"auto\">") + escape(topic.title);
            if (topic.start) {
                title += QStringLiteral(" <small>") + MeetingTranscript::timeLabel(*topic.start)
                    + QStringLiteral("</small>");
            }
            parts << title + QStringLiteral("</h3>") << htmlList(topic.points, false);
        }
    }
    if (includeTranscript && !meeting.transcript.empty()) {
        heading(headings.transcript);
        for (const QString& line : MeetingTranscript::textLines(meeting.transcript))
            parts << htmlTranscriptLine(line);
    }
    return parts.join(QLatin1Char('\n'));
}

namespace {

QString bullet(QString item)
{
    return QStringLiteral("\u2022 ") + item.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

QString plainText(const Meeting& meeting, const MyNotes& notes)
{
    const NotesHeadings headings = NotesHeadings::forMeeting(meeting);
    QStringList lines;
    lines << meeting.defaultTitle()
          << dateText(meeting.startedAt) + QStringLiteral(" \u00b7 ") + meeting.durationText()
          << QString();
    if (!meeting.summary.isEmpty())
        lines << meeting.summary << QString();
    const std::pair<QString, QStringList> sections[] = {
        { headings.keyPoints, meeting.keyPoints.value_or(QStringList {}) },
        { headings.myNotes, notes.timedLines() },
        { headings.decisions, meeting.decisions.value_or(QStringList {}) },
        { headings.openQuestions, meeting.openQuestions.value_or(QStringList {}) },
        { headings.nextSteps, meeting.actionItems },
    };
    for (const auto& [title, items] : sections) {
        if (items.isEmpty())
            continue;
        lines << title;
        for (const QString& item : items)
            lines << bullet(item);
        lines << QString();
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

QString fullText(const Meeting& meeting, const MyNotes& notes)
{
    const NotesHeadings headings = NotesHeadings::forMeeting(meeting);
    QStringList lines { plainText(meeting, notes) };
    if (meeting.topics && !meeting.topics->empty()) {
        lines << QString() << headings.discussion;
        for (const Meeting::Topic& topic : *meeting.topics) {
            QString title = topic.title;
            if (topic.start)
                title += QStringLiteral(" (") + MeetingTranscript::timeLabel(*topic.start) + u')';
            lines << QString() << title;
            for (const QString& point : topic.points)
                lines << bullet(point);
        }
    }
    if (!meeting.transcript.empty()) {
        lines << QString() << headings.transcript << QString()
              << MeetingTranscript::textLines(meeting.transcript);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

Meeting applyNotes(Meeting meeting, const MeetingNotes::Result& notes)
{
    meeting.summary = notes.summary;
    meeting.keyPoints = notes.keyPoints;
    meeting.actionItems = notes.actionItems;
    meeting.decisions = notes.decisions;
    meeting.openQuestions = notes.openQuestions;
    meeting.topics = notes.topics;
    return meeting;
}

} // namespace lumavert::MeetingText
