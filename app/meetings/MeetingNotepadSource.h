#pragma once

#include "app/meetings/MeetingSpeakerWatcher.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/TranslateSession.h"
#include "core/meetings/TranslatedTranscript.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace lumavert {

// What the notepad's tabs read of the meeting controller and its live translator, and what they
// ask of them. Read on the main thread; `changed` says that any of it may have changed.
class MeetingNotepadSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool recording() const = 0;
    // Set while recording.
    virtual std::optional<QDateTime> recordingSince() const = 0;
    // The recording in progress, else the last one started in this run.
    virtual std::optional<QUuid> shownMeetingID() const = 0;
    // The stored record of `shownMeetingID`.
    virtual std::optional<Meeting> shownMeeting() const = 0;
    virtual std::vector<Meeting::Segment> liveTranscript() const = 0;
    virtual std::optional<MeetingLiveCall> live() const = 0;
    // Why live lines are not coming.
    virtual std::optional<QString> livePaused() const = 0;
    // The notes of `meeting` are being checked against its transcript.
    virtual bool reviewing(const QUuid& meeting) const = 0;
    // A tour demo runs, or the meeting shown is a demo.
    virtual bool inDemo() const = 0;
    // The translation saved with `meeting`, when one reads.
    virtual std::optional<TranslatedTranscript> savedTranslation(const QUuid& meeting) const = 0;
    virtual TranslateStatus translationStatus() const = 0;
    // Present while a translation runs.
    virtual std::optional<TranslatedTranscript> translation() const = 0;
    // The tag the user picked, as picked.
    virtual std::optional<QString> translationTarget() const = 0;
    // The user's own Gemini key is stored.
    virtual bool hasKey() const = 0;
    // The languages to offer first, the recent ones among them.
    virtual QStringList suggestedLanguages() const = 0;

    virtual void startTranslation(const QString& tag) = 0;
    virtual void finishTranslation() = 0;
    virtual void processMeeting(const QUuid& meeting) = 0;

signals:
    void changed();
};

} // namespace lumavert
