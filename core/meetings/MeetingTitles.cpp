#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingText.h"
#include "core/meetings/MyNotes.h"
#include "core/meetings/NotesHeadings.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <cmath>

namespace lumavert {
namespace {

const QString kDot = QStringLiteral(" \u00b7 ");

// The fixed-format dates use English names whatever the user's locale.
const QLocale& posixLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString oneLine(QString text)
{
    return text.replace(u'\n', u' ');
}

qsizetype graphemeEnd(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text.size();
        position = next;
        ++seen;
    }
    return position;
}

bool isBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isForbidden(char32_t c)
{
    static const char32_t set[] = { U'/', U'\\', U':', U'*', U'?', U'"', U'<', U'>', U'|' };
    if (std::find(std::begin(set), std::end(set), c) != std::end(set))
        return true;
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format || isLineBreak(c);
}

QString withoutLastExtension(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    // ".hidden" has no extension: the dot must follow something in the last component.
    if (dot <= slash + 1)
        return name;
    return name.left(dot);
}

} // namespace

QString Meeting::durationText() const
{
    if (!(duration > 0))
        return QStringLiteral("\u2014");
    // Under a minute, whole seconds gone, fractions dropped, as the player's clock counts them:
    // a header never says 11 sec where the player's length says 0:10.
    const double seconds = std::floor(duration);
    if (seconds <= 59)
        return QString::number(std::max<qint64>(1, qint64(seconds))) + QStringLiteral(" sec");
    const double minutes = std::round(duration / 60);
    if (minutes <= 59)
        return QString::number(qint64(minutes)) + QStringLiteral(" min");
    const qint64 whole = minutes < 9.2e18 ? qint64(minutes) : std::numeric_limits<qint64>::max();
    return QString::asprintf("%lld h %02lld min", whole / 60, whole % 60);
}

QString Meeting::kindWord() const
{
    switch (kind()) {
    case Kind::meeting:
        return QStringLiteral("Meeting");
    case Kind::voiceMessage:
        return QStringLiteral("Voice message");
    case Kind::recording:
        return QStringLiteral("Recording");
    case Kind::transcript:
        return QStringLiteral("Transcript");
    }
    return QStringLiteral("Meeting");
}

QString Meeting::defaultTitle() const
{
    if (!title.isEmpty())
        return title;
    return kindWord() + kDot + MeetingText::dateText(startedAt);
}

QString Meeting::displayTitle() const
{
    if (!title.isEmpty())
        return title;
    if (kind() == Kind::voiceMessage) {
        QStringList texts;
        for (const Segment& segment : transcript)
            texts.append(segment.text);
        const QString joined = texts.join(u' ').trimmed();
        return joined.isEmpty() ? QStringLiteral("Voice message") : clippedText(joined, 44);
    }
    if (sourceName && !sourceName->isEmpty())
        return *sourceName;
    return defaultTitle();
}

QString Meeting::exportFileName() const
{
    QString base;
    const QString shown = displayTitle();
    if (isTranscription() && sourceName
        && shown.normalized(QString::NormalizationForm_C)
            == sourceName->normalized(QString::NormalizationForm_C))
        base = withoutLastExtension(shown);
    else if (!title.isEmpty())
        base = title;
    else
        base = kindWord() + u' '
            + posixLocale().toString(startedAt.toLocalTime(), QStringLiteral("yyyy-MM-dd HHmm"));

    QString cleaned;
    for (char32_t c : base.toUcs4()) {
        if (isBidiControl(c))
            continue;
        if (isForbidden(c)) {
            if (!cleaned.endsWith(u' '))
                cleaned += u' ';
            cleaned += QStringLiteral("- ");
            continue;
        }
        cleaned += QString::fromUcs4(&c, 1);
    }
    QStringList pieces;
    QString piece;
    for (QChar c : cleaned) {
        if (c.isSpace()) {
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    QString text = pieces.join(u' ');
    text.replace(QStringLiteral("- -"), QStringLiteral("-"));
    while (text.startsWith(u'.'))
        text.remove(0, 1);
    while (text.endsWith(u'.') || text.endsWith(u' '))
        text.chop(1);
    text = text.left(graphemeEnd(text, 80));
    auto trims = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (!text.isEmpty() && trims(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && trims(text.back()))
        text.chop(1);
    return text.isEmpty() ? kindWord() : text;
}

QString Meeting::markdown() const
{
    return markdown(MyNotes {}, true);
}

QString Meeting::markdown(const MyNotes& notes, bool includeTranscript) const
{
    const NotesHeadings headings = NotesHeadings::forMeeting(*this);
    QStringList lines;
    lines << QStringLiteral("# ") + defaultTitle() << QString()
          << MeetingText::dateText(startedAt) + kDot + durationText() << QString();
    if (!summary.isEmpty())
        lines << QStringLiteral("## ") + headings.summary << QString() << summary << QString();
    auto bullets = [&lines](const QString& heading, const QStringList& items, const QString& mark) {
        if (items.isEmpty())
            return;
        lines << QStringLiteral("## ") + heading << QString();
        for (const QString& item : items)
            lines << mark + oneLine(item);
        lines << QString();
    };
    bullets(headings.keyPoints, keyPoints.value_or(QStringList {}), QStringLiteral("- "));
    bullets(headings.decisions, decisions.value_or(QStringList {}), QStringLiteral("- "));
    bullets(headings.openQuestions, openQuestions.value_or(QStringList {}), QStringLiteral("- "));
    if (!notes.isBlank()) {
        lines << QStringLiteral("## ") + headings.myNotes << QString();
        for (const QString& line : notes.timedLines())
            lines << QStringLiteral("- ") + line;
        lines << QString();
    }
    bullets(headings.nextSteps, actionItems, QStringLiteral("- [ ] "));
    if (topics && !topics->empty()) {
        lines << QStringLiteral("## ") + headings.discussion << QString();
        for (const Topic& topic : *topics) {
            QString heading = QStringLiteral("### ") + topic.title;
            if (topic.start)
                heading += QStringLiteral(" (") + MeetingTranscript::timeLabel(*topic.start) + u')';
            lines << heading << QString();
            for (const QString& point : topic.points)
                lines << QStringLiteral("- ") + oneLine(point);
            lines << QString();
        }
    }
    if (includeTranscript && !transcript.empty()) {
        lines << QStringLiteral("## ") + headings.transcript << QString();
        for (const Segment& segment : transcript) {
            QString line;
            if (segment.start)
                line = u'[' + MeetingTranscript::timeLabel(*segment.start) + QStringLiteral("] ");
            lines << line + QStringLiteral("**") + segment.speaker + QStringLiteral(":** ")
                    + segment.text
                  << QString();
        }
    }
    return lines.join(u'\n').trimmed() + u'\n';
}

QString Meeting::plainNotes() const
{
    QStringList lines;
    lines << QStringLiteral("# ") + defaultTitle() << QString();
    if (!summary.isEmpty())
        lines << summary << QString();
    auto section = [&lines](const char* word, const QStringList& items) {
        if (items.isEmpty())
            return;
        lines << QString::fromLatin1(word);
        for (const QString& item : items)
            lines << QStringLiteral("- ") + item;
        lines << QString();
    };
    section("Key points", keyPoints.value_or(QStringList {}));
    section("Decisions", decisions.value_or(QStringList {}));
    section("Open questions", openQuestions.value_or(QStringList {}));
    section("Action items", actionItems);
    for (const Topic& topic : topics.value_or(std::vector<Topic> {})) {
        QString heading = topic.title;
        if (topic.start)
            heading += QStringLiteral(" (") + MeetingTranscript::timeLabel(*topic.start) + u')';
        lines << heading;
        for (const QString& point : topic.points)
            lines << QStringLiteral("- ") + point;
        lines << QString();
    }
    if (!transcript.empty()) {
        lines << QStringLiteral("Transcript");
        for (const Segment& segment : transcript)
            lines << segment.speaker + QStringLiteral(": ") + segment.text;
    }
    return lines.join(u'\n');
}

} // namespace lumavert
