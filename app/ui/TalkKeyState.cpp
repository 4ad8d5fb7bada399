#include "app/ui/TalkKeyState.h"

#include <tuple>

namespace lumavert {

TalkKeyState& TalkKeyState::shared()
{
    static TalkKeyState* instance = new TalkKeyState();
    return *instance;
}

template<typename Change> void TalkKeyState::change(Change&& apply)
{
    const auto before = std::make_tuple(unavailable(), kind(), m_desktop);
    apply();
    if (std::make_tuple(unavailable(), kind(), m_desktop) != before)
        emit changed();
}

void TalkKeyState::setUnavailable(bool unavailable)
{
    change([&] { m_unavailable = unavailable; });
}

void TalkKeyState::setKeyboardHeard(bool heard)
{
    change([&] { m_keyboardHeard = heard; });
}

void TalkKeyState::setNeedsShortcut(bool needs)
{
    change([&] { m_needsShortcut = needs; });
}

void TalkKeyState::setPressOnly(bool pressOnly)
{
    change([&] { m_pressOnly = pressOnly; });
}

void TalkKeyState::setDesktop(ShortcutDesktop desktop)
{
    change([&] { m_desktop = desktop; });
}

TalkKeyKind TalkKeyState::kind() const
{
    if (m_needsShortcut)
        return TalkKeyKind::desktopShortcut;
    return m_pressOnly ? TalkKeyKind::pressOnly : TalkKeyKind::heldKey;
}

TalkKeyWords TalkKeyState::words(HotkeyKey key) const
{
    return { kind(), m_desktop, key, talkKeySource(), unavailable() };
}

} // namespace lumavert
