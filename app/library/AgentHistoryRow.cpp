#include "app/library/AgentHistoryRow.h"

#include "base/Text.h"
#include "core/agent/InlineMarkdown.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>
#include <QVariantMap>

namespace lumavert {
namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85)
        || c == QChar(0x2028) || c == QChar(0x2029);
}

int words(const QString& text)
{
    static const QRegularExpression run(QStringLiteral("\\S+"));
    int count = 0;
    auto it = run.globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

AgentHistoryRow::AgentHistoryRow(QObject* parent)
    : QObject(parent)
{
}

void AgentHistoryRow::setRecord(const DictationRecord& record)
{
    m_record = record;
    load();
}

void AgentHistoryRow::load()
{
    m_loaded = AgentActivity::read(m_record.folder);
    emit changed();
}

void AgentHistoryRow::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    emit changed();
}

QString AgentHistoryRow::spokenText(
    const DictationRecord& record, const std::optional<AgentActivity>& activity)
{
    if (record.rawTranscript)
        return *record.rawTranscript;
    return activity ? activity->spoken : QString();
}

std::optional<QString> AgentHistoryRow::result(const std::optional<AgentActivity>& activity)
{
    if (!activity || !activity->after || activity->after->trimmed().isEmpty())
        return std::nullopt;
    return activity->after;
}

bool AgentHistoryRow::isFailed(
    const DictationRecord& record, const std::optional<AgentActivity>& activity)
{
    return (activity && activity->kind == AgentActivity::Kind::failed)
        || record.errorCode == QStringLiteral("agent_failed");
}

QString AgentHistoryRow::failureText(const std::optional<AgentActivity>& activity)
{
    return activity ? AgentActivity::summary(*activity) : QStringLiteral("Couldn't do it");
}

QString AgentHistoryRow::clip(const QString& text)
{
    QString line = text;
    line.replace(u'\n', u' ');
    // Spaces and tabs go from the ends; other line breaks stay.
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && line.at(start).isSpace() && !isLineBreak(line.at(start)))
        ++start;
    while (end > start && line.at(end - 1).isSpace() && !isLineBreak(line.at(end - 1)))
        --end;
    line = line.mid(start, end - start);
    if (line.size() > clipLength)
        return line.left(clipLength) + QStringLiteral("…");
    return line;
}

std::optional<QString> AgentHistoryRow::contextPhrase(const std::optional<AgentActivity>& activity)
{
    if (!activity)
        return std::nullopt;
    if (present(activity->repliedTo))
        return QStringLiteral("Replying to: ") + clip(*activity->repliedTo);
    if (present(activity->pointed))
        return QStringLiteral("Read: ") + clip(*activity->pointed);
    if (activity->kind == AgentActivity::Kind::edit && activity->before)
        return QStringLiteral("Your selected text");
    return std::nullopt;
}

std::optional<QString> AgentHistoryRow::wordChange(
    const std::optional<AgentActivity>& activity, const QLocale& locale)
{
    if (!activity || activity->kind != AgentActivity::Kind::edit || !activity->before
        || !activity->after)
        return std::nullopt;
    const int before = words(*activity->before);
    const int after = words(*activity->after);
    if (before == after)
        return std::nullopt;
    return locale.toString(before) + QStringLiteral(" → ") + locale.toString(after)
        + QStringLiteral(" words");
}

std::optional<QString> AgentHistoryRow::metaLine(const DictationRecord& record,
    const std::optional<AgentActivity>& activity, bool expanded, const QLocale& locale)
{
    QStringList parts;
    const std::optional<QString> app
        = activity && activity->app ? activity->app : record.targetAppName;
    for (const std::optional<QString>& part : { app, contextPhrase(activity),
             expanded ? wordChange(activity, locale) : std::optional<QString>() })
        if (present(part))
            parts.append(*part);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QString AgentHistoryRow::resultLabel(AgentActivity::Kind kind)
{
    using Kind = AgentActivity::Kind;
    switch (kind) {
    case Kind::answerScreen:
    case Kind::answerWeb:
    case Kind::answerNotes:
        return QStringLiteral("Answer");
    case Kind::edit:
        return QStringLiteral("After");
    case Kind::command:
        return QStringLiteral("Command");
    default:
        break;
    }
    return QStringLiteral("What it wrote");
}

std::vector<AgentHistoryRow::Section> AgentHistoryRow::sections(
    const DictationRecord& record, const std::optional<AgentActivity>& activity)
{
    std::vector<Section> list;
    if (activity && activity->pointed)
        list.push_back({ QStringLiteral("You pointed at"), *activity->pointed, false });
    if (activity && activity->before)
        list.push_back(
            { activity->kind == AgentActivity::Kind::edit ? QStringLiteral("Before")
                                                          : QStringLiteral("You had highlighted"),
                *activity->before, false });
    if (const auto done = result(activity))
        list.push_back({ resultLabel(activity->kind), *done, true });
    const std::optional<QString> why
        = activity && activity->note ? activity->note : record.errorMessage;
    if (why)
        list.push_back({ QStringLiteral("Why"), *why, false });
    if (activity && !activity->sources.isEmpty())
        list.push_back({ QStringLiteral("Sources"), activity->sources.join(u'\n'), false });
    if (activity)
        for (const AgentActivity::Turn& turn : activity->turns)
            list.push_back(
                { QStringLiteral("Then you asked: “") + turn.question + QStringLiteral("”"),
                    turn.answer, false });
    return list;
}

QString AgentHistoryRow::plainPreview(const QString& text)
{
    QString plain = InlineMarkdown::render(text).plainText();
    plain.replace(u'\n', u' ');
    return plain;
}

QString AgentHistoryRow::preview() const
{
    if (m_expanded)
        return {};
    const auto done = result(m_loaded);
    return done ? plainPreview(*done) : QString();
}

QString AgentHistoryRow::failureLine() const
{
    if (m_expanded || result(m_loaded) || !failed())
        return {};
    return failureText(m_loaded);
}

QString AgentHistoryRow::meta() const
{
    return metaLine(m_record, m_loaded, m_expanded).value_or(QString());
}

QString AgentHistoryRow::time() const
{
    // Hours and minutes, as the page's other rows.
    return QLocale().toString(
        m_record.startedAt.toLocalTime().time(), Text::shortTimeFormat(QLocale()));
}

QString AgentHistoryRow::appName() const
{
    if (m_loaded && m_loaded->app)
        return *m_loaded->app;
    return m_record.targetAppName.value_or(QString());
}

QVariantList AgentHistoryRow::sectionList() const
{
    QVariantList list;
    for (const Section& section : sections(m_record, m_loaded))
        list.append(QVariantMap { { QStringLiteral("label"), section.label },
            { QStringLiteral("text"), section.text },
            { QStringLiteral("copyable"), section.copyable } });
    return list;
}

void AgentHistoryRow::copy(const QString& text)
{
    emit copyRequested(text);
    m_copied = true;
    emit changed();
    // An earlier copy's reset is not cancelled: it ends the feedback of a later one too.
    QTimer::singleShot(copiedMs, this, [this] {
        m_copied = false;
        emit changed();
    });
}

void AgentHistoryRow::copyResult()
{
    if (const auto done = result(m_loaded))
        copy(*done);
}

void AgentHistoryRow::copyWhatYouSaid()
{
    copy(m_record.rawTranscript.value_or(QString()));
}

} // namespace lumavert
