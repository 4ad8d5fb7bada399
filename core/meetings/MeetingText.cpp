#include "core/meetings/MeetingText.h"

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
    static const QRegularExpression generic(QStringLiteral("^Speaker( \\d+)?$"));
    return generic.match(label).hasMatch();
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

} // namespace lumavert::MeetingText
