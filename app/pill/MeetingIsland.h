#pragma once

#include "app/pill/PillAction.h"
#include "core/base/CancelToken.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace lumavert {

// The island the pill rests as while meeting notes are taken: a pulsing dot and the time the
// recording has run. Resting the pointer on it opens it to its two buttons, "Add my notes" and
// "Stop notes"; stopping asks once more before it posts. Each island starts collapsed.
class MeetingIsland : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(bool confirmingStop READ confirmingStop NOTIFY changed)
    Q_PROPERTY(QString stopTitle READ stopTitle NOTIFY changed)
    Q_PROPERTY(QString notesTitle READ notesTitle CONSTANT)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds openDelay { 250 };
    static constexpr std::chrono::milliseconds closeDelay { 300 };
    // How long a first press of Stop waits for the second.
    static constexpr std::chrono::milliseconds confirmWindow { 3000 };

    MeetingIsland(Clock& clock, QDateTime since, QObject* parent = nullptr);
    ~MeetingIsland() override;

    // Whole seconds as "m:ss", from an hour on "h:mm:ss"; negative counts as 0.
    static QString timeText(double seconds);

    QDateTime since() const { return m_since; }
    QString elapsedText() const;
    bool isOpen() const { return m_open; }
    bool confirmingStop() const { return m_confirmTask.has_value(); }
    QString stopTitle() const;
    QString notesTitle() const { return title(PillAction::openMeetingNotes); }
    QString accessibilityLabel() const;

    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerExited();
    Q_INVOKABLE void stopPressed();
    Q_INVOKABLE void notesPressed();

signals:
    void changed();

private:
    static void cancel(std::optional<CancelToken>& task);
    static QCoro::Task<> tick(QPointer<MeetingIsland> self, Clock& clock, CancelToken token);
    static QCoro::Task<> later(QPointer<MeetingIsland> self, Clock& clock,
        std::chrono::milliseconds delay, CancelToken token, int what);

    Clock& m_clock;
    QDateTime m_since;
    bool m_open = false;
    CancelToken m_ticking;
    std::optional<CancelToken> m_openTask;
    std::optional<CancelToken> m_closeTask;
    std::optional<CancelToken> m_confirmTask;
};

} // namespace lumavert
