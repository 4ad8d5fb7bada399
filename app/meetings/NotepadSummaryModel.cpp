#include "app/meetings/NotepadSummaryModel.h"

#include "app/meetings/DesktopPopups.h"
#include "app/meetings/MeetingNotepadSource.h"
#include "app/pill/TextDirection.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"

#include <QPointer>
#include <QVariantMap>

namespace lumavert {

NotepadSummaryModel::NotepadSummaryModel(
    MeetingNotepadSource& source, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_clock(clock)
{
    connect(&source, &MeetingNotepadSource::changed, this, &NotepadSummaryModel::refresh);
    refresh();
}

NotepadSummaryModel::~NotepadSummaryModel()
{
    if (m_stepsToken)
        m_stepsToken->cancel();
}

void NotepadSummaryModel::refresh()
{
    const bool recording = m_source.recording();
    m_meeting = m_source.shownMeeting();
    m_state = NotepadSummary::state(recording, m_meeting);
    const bool steps = m_state == NotepadSummary::State::steps;
    if (steps) {
        const QString before = stepText();
        m_steps = NotepadSummary::steps(*m_meeting, m_source.reviewing(m_meeting->id));
        if (!m_stepsToken) {
            m_stepsToken = CancelToken();
            runSteps(*m_stepsToken);
        }
        if (stepText() != before)
            emit stepChanged();
    } else if (m_stepsToken) {
        // The steps start over at their first sentence when they show again.
        m_stepsToken->cancel();
        m_stepsToken.reset();
        m_tick = 0;
        m_steps = {};
        emit stepChanged();
    }
    emit changed();
}

QCoro::Task<> NotepadSummaryModel::runSteps(CancelToken token)
{
    QPointer<NotepadSummaryModel> self(this);
    Clock& clock = m_clock;
    while (co_await clock.sleep(stepInterval, token)) {
        if (!self || token.isCancelled())
            co_return;
        ++self->m_tick;
        emit self->stepChanged();
    }
}

QString NotepadSummaryModel::state() const
{
    switch (m_state) {
    case NotepadSummary::State::nothing:
        return QStringLiteral("nothing");
    case NotepadSummary::State::placeholder:
        return QStringLiteral("placeholder");
    case NotepadSummary::State::steps:
        return QStringLiteral("steps");
    case NotepadSummary::State::failed:
        return QStringLiteral("failed");
    case NotepadSummary::State::finished:
        return QStringLiteral("finished");
    }
    return {};
}

QString NotepadSummaryModel::meetingId() const
{
    return m_meeting ? m_meeting->id.toString(QUuid::WithoutBraces).toUpper() : QString();
}

QString NotepadSummaryModel::failure() const
{
    return m_meeting && m_meeting->status.isFailed() ? m_meeting->status.reason : QString();
}

QString NotepadSummaryModel::summary() const
{
    return m_meeting ? m_meeting->summary : QString();
}

bool NotepadSummaryModel::summaryRightToLeft() const
{
    return TextDirection::isRightToLeft(summary());
}

QVariantList NotepadSummaryModel::sections() const
{
    QVariantList shown;
    if (m_state != NotepadSummary::State::finished)
        return shown;
    for (const auto& section : NotepadSummary::sections(*m_meeting)) {
        QVariantList items;
        for (const QString& item : section.items)
            items.append(QVariantMap { { QStringLiteral("text"), item },
                { QStringLiteral("rightToLeft"), TextDirection::isRightToLeft(item) } });
        shown.append(QVariantMap { { QStringLiteral("title"), section.title },
            { QStringLiteral("mark"), section.mark },
            { QStringLiteral("symbol"), section.mark != QStringLiteral("•") },
            { QStringLiteral("items"), items } });
    }
    return shown;
}

QString NotepadSummaryModel::readingText() const
{
    if (m_state != NotepadSummary::State::finished)
        return {};
    return QStringLiteral("%1 min read").arg(NotepadSummary::readingMinutes(*m_meeting));
}

QString NotepadSummaryModel::stageText() const
{
    return QStringLiteral("step %1 of 3").arg(m_steps.stage);
}

QString NotepadSummaryModel::stepText() const
{
    return NotepadSummary::sentence(m_steps, m_tick);
}

void NotepadSummaryModel::copyNotes()
{
    if (!m_meeting)
        return;
    const auto board = Pasteboard::current();
    board->clearContents();
    board->writeItems({ { { Pasteboard::plainTextType, m_meeting->plainNotes().toUtf8() } } });
}

void NotepadSummaryModel::tryAgain()
{
    if (m_meeting && m_state == NotepadSummary::State::failed)
        m_source.processMeeting(m_meeting->id);
}

void NotepadSummaryModel::showHelp(QQuickItem* anchor, const QString& text) const
{
    DesktopPopups::showToolTip(anchor, text);
}

void NotepadSummaryModel::hideHelp() const
{
    DesktopPopups::hideToolTip();
}

void NotepadSummaryModel::styleMenus(
    const QColor& surface, const QColor& ink, const QColor& faint, const QColor& selection) const
{
    DesktopPopups::follow({ surface, ink, faint, selection });
}

} // namespace lumavert
