#include "platform/fake/FakeKeyEvents.h"

namespace lumavert {

bool FakeKeyEvents::start(Handler handler, StatusHandler status)
{
    std::optional<QString> failure;
    bool quiet = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            return false;
        ++m_startCount;
        m_status = std::move(status);
        failure = std::exchange(m_failNext, std::nullopt);
        quiet = std::exchange(m_quietNext, false);
        if (!failure) {
            m_handler = std::move(handler);
            m_started = true;
            m_enabled = !quiet;
        }
    }
    if (failure)
        m_status(Status::failed, *failure);
    else if (!quiet)
        m_status(Status::running, {});
    return true;
}

void FakeKeyEvents::stop()
{
    StatusHandler status;
    {
        std::lock_guard lock(m_mutex);
        if (!m_started)
            return;
        m_started = false;
        m_enabled = false;
        m_handler = nullptr;
        status = std::move(m_status);
    }
    if (status)
        status(Status::ended, {});
}

bool FakeKeyEvents::isEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void FakeKeyEvents::setEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_enabled = enabled && m_started;
}

void FakeKeyEvents::setSwallowing(const Swallowing& swallowing)
{
    std::lock_guard lock(m_mutex);
    m_swallowing = swallowing;
}

bool FakeKeyEvents::canObserve(Key key) const
{
    std::lock_guard lock(m_mutex);
    return !m_unobservable.contains(key);
}

void FakeKeyEvents::failNextStart(const QString& detail)
{
    std::lock_guard lock(m_mutex);
    m_failNext = detail;
}

void FakeKeyEvents::stayQuietOnNextStart()
{
    std::lock_guard lock(m_mutex);
    m_quietNext = true;
}

void FakeKeyEvents::reportRunning()
{
    StatusHandler status;
    {
        std::lock_guard lock(m_mutex);
        if (!m_started)
            return;
        m_enabled = true;
        status = m_status;
    }
    status(Status::running, {});
}

void FakeKeyEvents::reportFailed(const QString& detail)
{
    StatusHandler status;
    {
        std::lock_guard lock(m_mutex);
        if (!m_started)
            return;
        m_enabled = false;
        status = m_status;
    }
    status(Status::failed, detail);
}

bool FakeKeyEvents::mayBeDisabledSilently() const
{
    std::lock_guard lock(m_mutex);
    return !m_disabledOnlyWithNotice;
}

void FakeKeyEvents::setDisabledOnlyWithNotice()
{
    std::lock_guard lock(m_mutex);
    m_disabledOnlyWithNotice = true;
}

bool FakeKeyEvents::seesOtherKeys() const
{
    std::lock_guard lock(m_mutex);
    return !m_otherKeysUnseen;
}

void FakeKeyEvents::setOtherKeysUnseen()
{
    std::lock_guard lock(m_mutex);
    m_otherKeysUnseen = true;
}

bool FakeKeyEvents::tellsReleases() const
{
    std::lock_guard lock(m_mutex);
    return !m_pressesOnly;
}

void FakeKeyEvents::tellPressesOnly()
{
    std::lock_guard lock(m_mutex);
    m_pressesOnly = true;
}

void FakeKeyEvents::setUnobservable(Key key)
{
    std::lock_guard lock(m_mutex);
    m_unobservable.insert(key);
}

bool FakeKeyEvents::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

int FakeKeyEvents::startCount() const
{
    std::lock_guard lock(m_mutex);
    return m_startCount;
}

KeyEvents::Disposition FakeKeyEvents::post(const Event& event)
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        if (event.type == Type::keyDown && !event.isRepeat
            && event.sourceUserData != SyntheticEventTag)
            ++m_keyPresses;
        const bool disabledNotice = event.type == Type::tapDisabledByTimeout
            || event.type == Type::tapDisabledByUserInput;
        if (m_started && (m_enabled || disabledNotice))
            handler = m_handler;
    }
    const Disposition disposition = handler ? handler(event) : Disposition::pass;
    if (disposition == Disposition::pass
        && (event.type == Type::keyDown || event.type == Type::flagsChanged)) {
        std::lock_guard lock(m_mutex);
        m_passed.push_back(event);
    }
    return disposition;
}

KeyEvents::Disposition FakeKeyEvents::pressModifier(Key key)
{
    Event event { Type::flagsChanged, key, noModifier, false, 0 };
    {
        std::lock_guard lock(m_mutex);
        m_modifiersDown.insert(key);
        event.modifiers = modifiersLocked();
    }
    return post(event);
}

KeyEvents::Disposition FakeKeyEvents::releaseModifier(Key key)
{
    Event event { Type::flagsChanged, key, noModifier, false, 0 };
    {
        std::lock_guard lock(m_mutex);
        m_modifiersDown.erase(key);
        event.modifiers = modifiersLocked();
    }
    return post(event);
}

KeyEvents::Disposition FakeKeyEvents::typeKey(Key key, qint64 sourceUserData, bool isRepeat)
{
    return post({ Type::keyDown, key, modifiers(), isRepeat, sourceUserData });
}

KeyEvents::Disposition FakeKeyEvents::disableWithNotice()
{
    {
        std::lock_guard lock(m_mutex);
        m_enabled = false;
    }
    return post({ Type::tapDisabledByTimeout, Key::other, noModifier, false, 0 });
}

void FakeKeyEvents::disableSilently()
{
    std::lock_guard lock(m_mutex);
    m_enabled = false;
}

KeyEvents::Modifiers FakeKeyEvents::modifiers() const
{
    std::lock_guard lock(m_mutex);
    return modifiersLocked();
}

KeyEvents::Swallowing FakeKeyEvents::swallowing() const
{
    std::lock_guard lock(m_mutex);
    return m_swallowing;
}

std::vector<KeyEvents::Event> FakeKeyEvents::passed() const
{
    std::lock_guard lock(m_mutex);
    return m_passed;
}

void FakeKeyEvents::clearPassed()
{
    std::lock_guard lock(m_mutex);
    m_passed.clear();
}

KeyEvents::Modifiers FakeKeyEvents::modifiersLocked() const
{
    Modifiers held = noModifier;
    for (Key key : m_modifiersDown)
        held |= modifierOf(key);
    return held;
}

} // namespace lumavert

namespace lumavert {

std::optional<quint64> FakeKeyEvents::leftButtonPresses() const
{
    std::lock_guard lock(m_mutex);
    if (m_pointerUnseen)
        return std::nullopt;
    return m_leftPresses;
}

std::optional<quint64> FakeKeyEvents::keyPresses() const
{
    std::lock_guard lock(m_mutex);
    return m_keyPresses;
}

void FakeKeyEvents::pressLeftButton()
{
    std::lock_guard lock(m_mutex);
    ++m_leftPresses;
}

void FakeKeyEvents::setPointerUnseen(bool unseen)
{
    std::lock_guard lock(m_mutex);
    m_pointerUnseen = unseen;
}

void FakeKeyEvents::reportNoKeyboard()
{
    StatusHandler status;
    {
        std::lock_guard lock(m_mutex);
        if (!m_started)
            return;
        status = m_status;
    }
    status(Status::noKeyboard, {});
}

} // namespace lumavert
