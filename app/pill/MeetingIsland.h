#pragma once

#include "app/pill/MeetingIslandSource.h"
#include "app/pill/PillAction.h"
#include "base/CancelToken.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lumavert {

// The island the pill rests as while meeting notes are taken: a pulsing dot, the levels and
// the time the recording has run. Resting the pointer on it (or a click) opens it into a bar
// that names who speaks, shows the latest line and offers "Open the notepad" and "Stop"; stopping
// asks once more before it posts. Each island starts collapsed; it changes nothing about the
// recording and only posts pill actions.
class MeetingIsland : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(bool confirmingStop READ confirmingStop NOTIFY changed)
    Q_PROPERTY(QString stopTitle READ stopTitle NOTIFY changed)
    Q_PROPERTY(QString stopLabel READ stopLabel NOTIFY changed)
    Q_PROPERTY(QString notesTitle READ notesTitle CONSTANT)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY linesChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY linesChanged)
    Q_PROPERTY(bool subtitleRightToLeft READ subtitleRightToLeft NOTIFY linesChanged)
    Q_PROPERTY(QVariantList barHeights READ barHeights NOTIFY levelChanged)
    // The spring the island opens and closes with, as the Motion singleton gives curves.
    Q_PROPERTY(QVariantMap openCurve READ openCurve CONSTANT)

public:
    static constexpr std::chrono::milliseconds openDelay { 250 };
    static constexpr std::chrono::milliseconds closeDelay { 400 };
    // How long a first press of Stop waits for the second.
    static constexpr std::chrono::milliseconds confirmWindow { 3000 };
    // A caption line this old (recording clock) gives way to the transcript's last line.
    static constexpr double captionFreshSeconds = 45;
    // The notification that opens or collapses the island; its object is a Boolean.
    static const QString openNotification;

    // Without a source the island shows no levels and no lines.
    MeetingIsland(Clock& clock, QDateTime since, MeetingIslandSource* source = nullptr,
        QObject* parent = nullptr);
    ~MeetingIsland() override;

    // The height of level bar `index` (0 to 3), in pixels, for a level from 0 to 1.
    static double barHeight(int index, double level);

    QDateTime since() const { return m_since; }
    // Follows the source from now on; null drops it.
    void setSource(MeetingIslandSource* source);
    QString clockText() const;
    bool isOpen() const { return m_open; }
    bool confirmingStop() const { return m_confirmStop; }
    QString stopTitle() const;
    QString stopLabel() const;
    QString notesTitle() const { return lumavert::title(PillAction::openMeetingNotes); }
    QString accessibilityLabel() const { return QStringLiteral("Taking meeting notes"); }
    QString title() const;
    QString subtitle() const;
    bool subtitleRightToLeft() const;
    QVariantList barHeights() const;
    static QVariantMap openCurve();

    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerExited();
    Q_INVOKABLE void clicked();
    Q_INVOKABLE void stopPressed();
    Q_INVOKABLE void notesPressed();

signals:
    void changed();
    void clockChanged();
    void linesChanged();
    void levelChanged();

private:
    static void cancel(std::optional<CancelToken>& task);
    static QCoro::Task<> tick(QPointer<MeetingIsland> self, Clock& clock, CancelToken token);
    static QCoro::Task<> later(QPointer<MeetingIsland> self, Clock& clock,
        std::chrono::milliseconds delay, CancelToken token, int what);
    double elapsedSeconds() const;
    void setOpen(bool open);

    Clock& m_clock;
    QDateTime m_since;
    QPointer<MeetingIslandSource> m_source;
    bool m_open = false;
    bool m_confirmStop = false;
    // Cancelled only with the island: each stop's reset runs to its end.
    CancelToken m_lifetime;
    std::optional<CancelToken> m_openTask;
    std::optional<CancelToken> m_closeTask;
};

} // namespace lumavert
