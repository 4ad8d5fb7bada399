#include "app/dictation/TalkKeyState.h"

namespace lumavert {

TalkKeyState& TalkKeyState::shared()
{
    static TalkKeyState* instance = new TalkKeyState();
    return *instance;
}

void TalkKeyState::setUnavailable(bool unavailable)
{
    const bool was = this->unavailable();
    m_unavailable = unavailable;
    if (this->unavailable() != was)
        emit changed();
}

void TalkKeyState::setKeyboardHeard(bool heard)
{
    const bool was = unavailable();
    m_keyboardHeard = heard;
    if (unavailable() != was)
        emit changed();
}

QString TalkKeyState::statusLine()
{
    // A menu's line: the shortcut to make is told where there is room, on the page and in
    // Settings.
    return QStringLiteral("The talk key isn't available — click the pill to dictate");
}

QString TalkKeyState::advice()
{
    // The command stays whole on its own line.
    return QStringLiteral("The talk key isn't available right now; click the pill to dictate.\nOr "
                          "make a desktop shortcut that runs “lumavert --toggle-hands-free”.");
}

} // namespace lumavert
