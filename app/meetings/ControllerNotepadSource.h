#pragma once

#include "app/meetings/MeetingNotepadSource.h"

#include <QPointer>

namespace lumavert {

class MeetingController;

// The notepad's tabs over the real meeting controller and its translator.
class ControllerNotepadSource final : public MeetingNotepadSource
{
    Q_OBJECT
public:
    explicit ControllerNotepadSource(MeetingController& controller, QObject* parent = nullptr);

    bool recording() const override;
    std::optional<QDateTime> recordingSince() const override;
    std::optional<QUuid> shownMeetingID() const override;
    std::optional<Meeting> shownMeeting() const override;
    std::vector<Meeting::Segment> liveTranscript() const override;
    std::optional<MeetingLiveCall> live() const override;
    std::optional<QString> livePaused() const override;
    bool reviewing(const QUuid& meeting) const override;
    bool inDemo() const override;
    std::optional<TranslatedTranscript> savedTranslation(const QUuid& meeting) const override;
    TranslateStatus translationStatus() const override;
    std::optional<TranslatedTranscript> translation() const override;
    std::optional<QString> translationTarget() const override;
    bool hasKey() const override;
    QStringList suggestedLanguages() const override;

    void startTranslation(const QString& tag) override;
    void finishTranslation() override;
    void processMeeting(const QUuid& meeting) override;

private:
    MeetingController& m_controller;
};

} // namespace lumavert
