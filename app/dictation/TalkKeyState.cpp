#include "app/dictation/TalkKeyState.h"

namespace lumavert {

TalkKeyState& TalkKeyState::shared()
{
    static TalkKeyState* instance = new TalkKeyState();
    return *instance;
}

void TalkKeyState::setUnavailable(bool unavailable)
{
    if (unavailable == m_unavailable)
        return;
    m_unavailable = unavailable;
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
