#pragma once

#include "app/pill/MeetingIslandSource.h"

#include <QPointer>

namespace lumavert {

class MeetingController;

// The meeting controller as the pill's island reads it: the levels, the call window's state and
// the live transcript's last line.
class MeetingIslandFeed final : public MeetingIslandSource
{
    Q_OBJECT
public:
    explicit MeetingIslandFeed(MeetingController& controller, QObject* parent = nullptr);

    float micLevel() const override;
    float systemLevel() const override;
    std::optional<Live> live() const override;
    std::optional<Line> lastTranscriptLine() const override;
    bool liveTranscriptPaused() const override;

private:
    QPointer<MeetingController> m_controller;
};

} // namespace lumavert
