#include "app/meetings/MeetingIslandFeed.h"

#include "app/meetings/MeetingController.h"

namespace lumavert {

MeetingIslandFeed::MeetingIslandFeed(MeetingController& controller, QObject* parent)
    : MeetingIslandSource(parent)
    , m_controller(&controller)
{
    connect(&controller, &MeetingController::micLevelChanged, this,
        &MeetingIslandSource::levelsChanged);
    connect(&controller, &MeetingController::systemLevelChanged, this,
        &MeetingIslandSource::levelsChanged);
    connect(&controller, &MeetingController::liveChanged, this, &MeetingIslandSource::linesChanged);
    connect(&controller, &MeetingController::livePiecesChanged, this,
        &MeetingIslandSource::linesChanged);
    connect(&controller, &MeetingController::livePausedChanged, this,
        &MeetingIslandSource::linesChanged);
}

bool MeetingIslandFeed::liveTranscriptPaused() const
{
    return m_controller && m_controller->livePaused().has_value();
}

float MeetingIslandFeed::micLevel() const
{
    return m_controller ? m_controller->micLevel() : 0;
}

float MeetingIslandFeed::systemLevel() const
{
    return m_controller ? m_controller->systemLevel() : 0;
}

std::optional<MeetingIslandSource::Live> MeetingIslandFeed::live() const
{
    if (!m_controller || !m_controller->live())
        return std::nullopt;
    const MeetingController::LiveCall& call = *m_controller->live();
    Live live { call.app, call.speaking, std::nullopt };
    if (call.line)
        live.line = CaptionLine { call.line->speaker, call.line->text, call.line->updated };
    return live;
}

std::optional<MeetingIslandSource::Line> MeetingIslandFeed::lastTranscriptLine() const
{
    if (!m_controller)
        return std::nullopt;
    const std::vector<Meeting::Segment> transcript = m_controller->liveTranscript();
    if (transcript.empty())
        return std::nullopt;
    return Line { transcript.back().speaker, transcript.back().text };
}

} // namespace lumavert
