#include "app/dictation/TalkKeyWatch.h"

#include "app/dictation/TalkKeyState.h"
#include "core/base/HandOver.h"

namespace lumavert {

TalkKeyWatch::TalkKeyWatch(std::shared_ptr<KeyEvents> inner)
    : m_inner(std::move(inner))
{
    // Made here, so that it lives on the main thread rather than the tap's.
    TalkKeyState::shared();
}

bool TalkKeyWatch::start(Handler handler, StatusHandler status)
{
    return m_inner->start(
        std::move(handler), [status = std::move(status)](Status what, const QString& detail) {
            if (status)
                status(what, detail);
            const bool heard = what == Status::running;
            TalkKeyState* state = &TalkKeyState::shared();
            runOn(state, [state, heard] { state->setKeyboardHeard(heard); });
        });
}

} // namespace lumavert
