#pragma once

#include "app/meetings/MeetingNotepadSource.h"

#include <QMap>

#include <vector>

namespace lumavert::test {

// The notepad's source as plain fields a test sets; `changed()` tells the tabs. Translation
// starts and stops behave as the translator does: a start with a key runs, one without fails.
class FakeNotepadSource final : public MeetingNotepadSource
{
public:
    bool recording() const override { return recordingNow; }
    std::optional<QDateTime> recordingSince() const override
    {
        return recordingNow ? std::optional<QDateTime>(since) : std::nullopt;
    }
    std::optional<QUuid> shownMeetingID() const override
    {
        return meeting ? std::optional<QUuid>(meeting->id) : shownID;
    }
    std::optional<Meeting> shownMeeting() const override { return meeting; }
    std::vector<Meeting::Segment> liveTranscript() const override { return live_; }
    std::optional<MeetingLiveCall> live() const override { return call; }
    std::optional<QString> livePaused() const override { return paused; }
    bool reviewing(const QUuid& id) const override { return reviewed.contains(id); }
    bool inDemo() const override { return demo; }
    std::optional<TranslatedTranscript> savedTranslation(const QUuid& id) const override
    {
        ++savedReads;
        if (!saved.contains(id))
            return std::nullopt;
        return saved.value(id);
    }
    TranslateStatus translationStatus() const override { return status; }
    std::optional<TranslatedTranscript> translation() const override { return running; }
    std::optional<QString> translationTarget() const override { return target; }
    bool hasKey() const override
    {
        ++keyReads;
        return key;
    }
    QStringList suggestedLanguages() const override { return suggested; }

    void startTranslation(const QString& tag) override
    {
        started.append(tag);
        if (!recordingNow)
            return;
        if (!key) {
            running.reset();
            target.reset();
            status = TranslateStatus::failed(
                QStringLiteral("Live translation works with your own Gemini key for now."));
        } else {
            running = running ? *running : TranslatedTranscript(tag);
            target = tag;
            status = TranslateStatus::waiting();
        }
        emit changed();
    }
    void finishTranslation() override
    {
        ++finishes;
        running.reset();
        target.reset();
        status = TranslateStatus::off();
        emit changed();
    }
    void processMeeting(const QUuid& id) override
    {
        processed.push_back(id);
        if (meeting && meeting->id == id) {
            meeting->status = Meeting::Status::processing();
            emit changed();
        }
    }

    void tell() { emit changed(); }

    bool recordingNow = false;
    QDateTime since;
    std::optional<QUuid> shownID;
    std::optional<Meeting> meeting;
    std::vector<Meeting::Segment> live_;
    std::optional<MeetingLiveCall> call;
    std::optional<QString> paused;
    QSet<QUuid> reviewed;
    bool demo = false;
    QMap<QUuid, TranslatedTranscript> saved;
    TranslateStatus status;
    std::optional<TranslatedTranscript> running;
    std::optional<QString> target;
    bool key = true;
    QStringList suggested { QStringLiteral("en-US"), QStringLiteral("fa-IR") };
    QStringList started;
    int finishes = 0;
    std::vector<QUuid> processed;
    mutable int savedReads = 0;
    mutable int keyReads = 0;
};

} // namespace lumavert::test
