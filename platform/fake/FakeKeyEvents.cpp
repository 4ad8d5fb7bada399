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

bool FakeKeyEvents::canObserve(qint64 keyCode) const
{
    std::lock_guard lock(m_mutex);
    return !m_unobservable.contains(keyCode);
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

void FakeKeyEvents::setUnobservable(qint64 keyCode)
{
    std::lock_guard lock(m_mutex);
    m_unobservable.insert(keyCode);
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

KeyEvents::Disposition FakeKeyEvents::pressModifier(qint64 keyCode)
{
    Event event { Type::flagsChanged, keyCode, 0, false, 0 };
    {
        std::lock_guard lock(m_mutex);
        m_modifiersDown.insert(keyCode);
        event.flags = flagsLocked();
    }
    return post(event);
}

KeyEvents::Disposition FakeKeyEvents::releaseModifier(qint64 keyCode)
{
    Event event { Type::flagsChanged, keyCode, 0, false, 0 };
    {
        std::lock_guard lock(m_mutex);
        m_modifiersDown.erase(keyCode);
        event.flags = flagsLocked();
    }
    return post(event);
}

KeyEvents::Disposition FakeKeyEvents::typeKey(qint64 keyCode, qint64 sourceUserData, bool isRepeat)
{
    return post({ Type::keyDown, keyCode, flags(), isRepeat, sourceUserData });
}

KeyEvents::Disposition FakeKeyEvents::disableWithNotice()
{
    {
        std::lock_guard lock(m_mutex);
        m_enabled = false;
    }
    return post({ Type::tapDisabledByTimeout, 0, 0, false, 0 });
}

void FakeKeyEvents::disableSilently()
{
    std::lock_guard lock(m_mutex);
    m_enabled = false;
}

quint64 FakeKeyEvents::flags() const
{
    std::lock_guard lock(m_mutex);
    return flagsLocked();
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

quint64 FakeKeyEvents::modifierBits(qint64 keyCode)
{
    switch (keyCode) {
    case keyLeftControl:
        return flagLeftControl | flagControl;
    case keyRightControl:
        return flagRightControl | flagControl;
    case keyLeftShift:
        return flagLeftShift | flagShift;
    case keyRightShift:
        return flagRightShift | flagShift;
    case keyLeftOption:
        return flagLeftOption | flagOption;
    case keyRightOption:
        return flagRightOption | flagOption;
    case keyLeftCommand:
        return flagLeftCommand | flagCommand;
    case keyRightCommand:
        return flagRightCommand | flagCommand;
    case keyFunction:
        return flagSecondaryFn;
    default:
        return 0;
    }
}

quint64 FakeKeyEvents::flagsLocked() const
{
    quint64 flags = 0;
    for (qint64 code : m_modifiersDown)
        flags |= modifierBits(code);
    return flags;
}

} // namespace lumavert
