#pragma once

#include "base/CancelToken.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/NotepadSummary.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QQuickItem;

namespace lumavert {

class Clock;
class MeetingNotepadSource;

// The notepad's summary tab: the placeholder while recording, the steps while the notes are
// written (their sentence turning every 3.5 s), the failure with "Try again", or the finished
// notes with their reading time and copy.
class NotepadSummaryModel final : public QObject
{
    Q_OBJECT
    // "nothing", "placeholder", "steps", "failed" or "finished".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString meetingId READ meetingId NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool summaryRightToLeft READ summaryRightToLeft NOTIFY changed)
    // Each {title, mark, symbol (the mark is a symbol name), items: [{text, rightToLeft}]}.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QString readingText READ readingText NOTIFY changed)
    Q_PROPERTY(int stage READ stage NOTIFY changed)
    Q_PROPERTY(QString stageText READ stageText NOTIFY changed)
    Q_PROPERTY(QString stepText READ stepText NOTIFY stepChanged)
    Q_PROPERTY(int tick READ tick NOTIFY stepChanged)

public:
    static constexpr std::chrono::milliseconds stepInterval { 3500 };

    NotepadSummaryModel(MeetingNotepadSource& source, Clock& clock, QObject* parent = nullptr);
    ~NotepadSummaryModel() override;

    NotepadSummary::State stateValue() const { return m_state; }
    QString state() const;
    QString meetingId() const;
    QString failure() const;
    QString summary() const;
    bool summaryRightToLeft() const;
    QVariantList sections() const;
    QString readingText() const;
    int stage() const { return m_steps.stage; }
    QString stageText() const;
    QString stepText() const;
    int tick() const { return int(m_tick); }

    // Hover help as the desktop's tool tip under `anchor`, and its end.
    Q_INVOKABLE void showHelp(QQuickItem* anchor, const QString& text) const;
    Q_INVOKABLE void hideHelp() const;
    // The tips in the design system's colours of the moment.
    Q_INVOKABLE void styleMenus(const QColor& surface, const QColor& ink, const QColor& faint,
        const QColor& selection) const;
    Q_INVOKABLE void copyNotes();
    Q_INVOKABLE void tryAgain();

signals:
    void changed();
    void stepChanged();

private:
    void refresh();
    QCoro::Task<> runSteps(CancelToken token);

    MeetingNotepadSource& m_source;
    Clock& m_clock;
    NotepadSummary::State m_state = NotepadSummary::State::nothing;
    std::optional<Meeting> m_meeting;
    NotepadSummary::Steps m_steps;
    qint64 m_tick = 0;
    std::optional<CancelToken> m_stepsToken;
};

} // namespace lumavert
