#include "app/dictation/HudPill.h"

#include "app/pill/PillHUDController.h"

namespace lumavert {
namespace {

PillState pillState(DictationPill::State state, const QString& text)
{
    switch (state) {
    case DictationPill::State::recording:
        return PillState::listening(false);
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

HudPill::HudPill(PillHUDController& hud, std::function<void(StatusItem)> statusItem)
    : m_hud(hud)
    , m_statusItem(std::move(statusItem))
{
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

void HudPill::setStatusItem(StatusItem state)
{
    if (m_statusItem)
        m_statusItem(state);
}

} // namespace lumavert
