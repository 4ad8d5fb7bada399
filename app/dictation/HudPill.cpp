#include "app/dictation/HudPill.h"

#include "app/pill/PillHUDController.h"
#include "app/pill/PillWindow.h"
#include "app/pill/qml/PillContent.h"

namespace lumavert {
namespace {

PillState pillState(DictationPill::State state, const QString& text)
{
    switch (state) {
    case DictationPill::State::recording:
        return PillState::listening(false);
    case DictationPill::State::handsFree:
        return PillState::listening(true);
    case DictationPill::State::working:
        return PillState::processing();
    case DictationPill::State::notice:
        return PillState::notice(text);
    case DictationPill::State::error:
        return PillState::error(text);
    case DictationPill::State::hidden:
        return PillState::hidden();
    case DictationPill::State::celebration:
        return PillState::celebration(text, {});
    case DictationPill::State::idleDot:
        break;
    }
    return PillState::idleDot();
}

} // namespace

HudPill::HudPill(
    PillHUDController& hud, Clock& clock, RestingPill::InputsReader inputs, QObject* parent)
    : HudPill(hud, parent)
{
    // One view in the one window, with a fresh view model for each dictation. The engine is made
    // with the view, so that nothing of it is built before the pill first shows.
    m_hud.setContentFactory(
        [this, &clock, inputs = std::move(inputs), engine = std::shared_ptr<QQmlEngine>()](
            PillWindow& window, PillModel& model) mutable {
            if (auto* kept = window.findChild<PillContent*>()) {
                kept->renew();
                return;
            }
            if (!engine)
                engine = PillContent::makeEngine();
            if (PillContent* content = PillContent::fill(window, model, clock, inputs, engine))
                content->setMeetingIslandSource(m_islandSource);
        });
}

HudPill::HudPill(PillHUDController& hud, QObject* parent)
    : QObject(parent)
    , m_hud(hud)
{
}

void HudPill::setMeetingIslandSource(MeetingIslandSource* source)
{
    m_islandSource = source;
    PillWindow* window = m_hud.panel();
    if (auto* content = window ? window->findChild<PillContent*>() : nullptr)
        content->setMeetingIslandSource(source);
}

void HudPill::show(State state, const QString& text, std::optional<PillAction> action)
{
    showState(pillState(state, text), action);
}

void HudPill::showCelebration(
    const QString& text, const QString& symbol, std::optional<PillAction> action)
{
    showState(PillState::celebration(text, symbol), action);
}

void HudPill::showMeeting(const QDateTime& since)
{
    showState(PillState::meeting(since), std::nullopt);
}

void HudPill::showState(const PillState& state, std::optional<PillAction> action)
{
    PillModel& model = m_hud.model();
    const bool wasActive = model.isActive();
    // The action first: a view that redraws on the state change reads it already set.
    model.setAction(action);
    model.setState(state);
    if (model.isActive() && !wasActive)
        m_hud.reposition();
}

void HudPill::setShowsTranscript(bool shows)
{
    m_hud.model().setShowsTranscript(shows);
}

void HudPill::present()
{
    m_hud.reposition();
    m_hud.orderFront();
}

void HudPill::setLevel(float level)
{
    m_hud.model().setLevel(level);
}

void HudPill::setAudioFlowing(bool flowing)
{
    m_hud.model().setAudioFlowing(flowing);
}

void HudPill::setMicWaking(bool waking)
{
    m_hud.model().setMicWaking(waking);
}

void HudPill::setElapsed(double seconds)
{
    m_hud.model().setElapsed(seconds);
}

void HudPill::setSlow(bool slow)
{
    m_hud.model().setSlow(slow);
}

void HudPill::setPartial(const QString& partial)
{
    m_hud.model().setPartial(partial);
}

void HudPill::setCorrection(
    const QString& corrected, const QList<TranscriptDiff::Segment>& segments)
{
    m_hud.model().setCorrected(corrected);
    m_hud.model().setCorrection(segments);
}

void HudPill::setAgent(bool agent)
{
    if (agent)
        m_hud.model().setAgent(true);
    else
        m_hud.model().agentFinished();
}

void HudPill::setPhaseLabel(const std::optional<QString>& label)
{
    m_hud.model().setPhaseLabel(label);
}

void HudPill::setProgress(std::optional<double> fraction)
{
    m_hud.model().setProgress(fraction);
}

void HudPill::setStatusItem(StatusItem state)
{
    emit statusItemChanged(state);
}

} // namespace lumavert
