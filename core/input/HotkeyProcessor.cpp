#include "core/input/HotkeyProcessor.h"

#include "core/input/HotkeyTuning.h"

namespace lumavert {
namespace {

using Effects = HotkeyProcessor::Effects;

Effects intent(HotkeyIntent value)
{
    Effects effects;
    effects.intents.push_back(value);
    return effects;
}

Effects disarmed()
{
    Effects effects;
    effects.disarmTimer = true;
    return effects;
}

Effects intentAndDisarm(HotkeyIntent value)
{
    Effects effects = intent(value);
    effects.disarmTimer = true;
    return effects;
}

} // namespace

HotkeyProcessor::Effects HotkeyProcessor::handle(Event event, double now)
{
    // Return outside a lock is just another key.
    if (event == Event::returnDown && !std::holds_alternative<Locked>(phase))
        event = Event::otherKeyDown;

    if (std::holds_alternative<Idle>(phase)) {
        if (event == Event::hotkeyDown) {
            swallowNextUp = false;
            if (otherKeysUnseen) {
                phase = Pressed { now, now, true };
                Effects effects;
                effects.armTimer = HotkeyTuning::unseenKeysHoldBack;
                return effects;
            }
            phase = Pressed { now, now };
            return intent(HotkeyIntent::begin);
        }
        if (event == Event::hotkeyUp)
            swallowNextUp = false;
        return {};
    }
    if (const auto* pressed = std::get_if<Pressed>(&phase))
        return handlePressed(event, now, *pressed);
    if (const auto* pending = std::get_if<PendingSecondTap>(&phase))
        return handlePending(event, now, *pending);
    return handleLocked(event);
}

HotkeyProcessor::Effects HotkeyProcessor::handlePressed(Event event, double now, Pressed pressed)
{
    if (pressed.heldBack)
        return handleHeldBack(event, pressed);
    const double held = now - pressed.downAt;
    const double sinceStart = now - pressed.sessionStartAt;
    switch (event) {
    case Event::hotkeyUp:
        if (swallowNextUp) {
            swallowNextUp = false;
            return {};
        }
        if (otherKeysUnseen) {
            phase = Idle {};
            return intent(held < HotkeyTuning::interruptionWindow ? HotkeyIntent::abortAccidental
                                                                  : HotkeyIntent::finalize);
        }
        if (tapToToggleEnabled && held < HotkeyTuning::holdThreshold) {
            phase = Locked {};
            return intent(HotkeyIntent::lockIn);
        }
        if (doubleTapLockEnabled && held < HotkeyTuning::doubleTapMaxPress) {
            phase
                = PendingSecondTap { pressed.sessionStartAt, held >= HotkeyTuning::holdThreshold };
            Effects effects;
            effects.armTimer = HotkeyTuning::doubleTapWindow;
            return effects;
        }
        phase = Idle {};
        return intent(held >= HotkeyTuning::holdThreshold ? HotkeyIntent::finalize
                                                          : HotkeyIntent::shortTapHint);
    case Event::escDown:
        phase = Idle {};
        swallowNextUp = true;
        return intent(HotkeyIntent::cancel);
    case Event::otherKeyDown:
        if (sinceStart >= HotkeyTuning::interruptionWindow)
            return {};
        phase = Idle {};
        swallowNextUp = true;
        return intent(HotkeyIntent::abortAccidental);
    case Event::spaceLock:
        phase = Locked {};
        swallowNextUp = true;
        return intent(HotkeyIntent::lockIn);
    default:
        return {};
    }
}

HotkeyProcessor::Effects HotkeyProcessor::handleHeldBack(Event event, Pressed pressed)
{
    switch (event) {
    case Event::doubleTapTimeout:
        pressed.heldBack = false;
        phase = pressed;
        return intent(HotkeyIntent::begin);
    case Event::hotkeyUp:
        phase = Idle {};
        return disarmed();
    case Event::escDown:
    case Event::otherKeyDown:
    case Event::spaceLock:
    case Event::returnDown:
        // A key the tap did tell: the press was part of a shortcut, and its release decided.
        phase = Idle {};
        swallowNextUp = true;
        return disarmed();
    default:
        return {};
    }
}

HotkeyProcessor::Effects HotkeyProcessor::handlePending(
    Event event, double now, PendingSecondTap pending)
{
    const double sinceStart = now - pending.sessionStartAt;
    switch (event) {
    case Event::hotkeyDown:
        phase = Locked {};
        swallowNextUp = true;
        return intentAndDisarm(HotkeyIntent::lockIn);
    case Event::hotkeyUp:
        swallowNextUp = false;
        return {};
    case Event::escDown:
        phase = Idle {};
        return intentAndDisarm(HotkeyIntent::cancel);
    case Event::otherKeyDown:
        phase = Idle {};
        return intentAndDisarm(sinceStart < HotkeyTuning::interruptionWindow
                ? HotkeyIntent::abortAccidental
                : HotkeyIntent::cancel);
    case Event::doubleTapTimeout:
        phase = Idle {};
        return intent(pending.wasHold ? HotkeyIntent::finalize : HotkeyIntent::shortTapHint);
    default:
        return {};
    }
}

HotkeyProcessor::Effects HotkeyProcessor::handleLocked(Event event)
{
    switch (event) {
    case Event::hotkeyDown:
        phase = Idle {};
        swallowNextUp = true;
        return intent(HotkeyIntent::finalize);
    case Event::hotkeyUp:
        swallowNextUp = false;
        return {};
    case Event::escDown:
        phase = Idle {};
        return intent(HotkeyIntent::cancel);
    case Event::returnDown:
        phase = Idle {};
        return intent(HotkeyIntent::finalize);
    default:
        return {};
    }
}

void HotkeyProcessor::reset()
{
    phase = Idle {};
    swallowNextUp = false;
}

} // namespace lumavert
