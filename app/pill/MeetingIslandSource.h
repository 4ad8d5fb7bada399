#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

// What the meeting island reads of the recording in progress. The pill sits below the meetings
// area, so the meeting side implements this; every read is on the main thread.
class MeetingIslandSource : public QObject
{
    Q_OBJECT
public:
    // A caption line of the call window.
    struct CaptionLine
    {
        QString speaker;
        QString text;
        // When its text last changed, in seconds on the recording's clock.
        double updated = 0;
        bool operator==(const CaptionLine&) const = default;
    };
    // What the call application's window shows.
    struct Live
    {
        QString app;
        // Who speaks now, in order.
        QStringList speaking;
        std::optional<CaptionLine> line;
        bool operator==(const Live&) const = default;
    };
    // One line of the live transcript.
    struct Line
    {
        QString speaker;
        QString text;
        bool operator==(const Line&) const = default;
    };

    using QObject::QObject;

    virtual float micLevel() const = 0;
    virtual float systemLevel() const = 0;
    // None while no call window is read.
    virtual std::optional<Live> live() const = 0;
    // The live transcript's last line; none while it is empty.
    virtual std::optional<Line> lastTranscriptLine() const = 0;
    // The live transcript is paused or off: no line comes before the end.
    virtual bool liveTranscriptPaused() const { return false; }

signals:
    void levelsChanged();
    // The live call or the live transcript changed.
    void linesChanged();
};

} // namespace lumavert
