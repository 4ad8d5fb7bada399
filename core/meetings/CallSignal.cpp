#include "core/meetings/CallSignal.h"

namespace lumavert {

std::optional<CallSignal::Event> CallSignal::update(const std::optional<Heard>& heard,
    bool recording, const QSet<QString>& skipped, const QDateTime& now)
{
    if (!recording)
        m_heardWhileRecording = false;

    if (heard) {
        m_lastHeard = now;
        m_stopSuggested = false;
        if (recording)
            m_heardWhileRecording = true;
        // Heard again under the same id, the call keeps its first name and start.
        if (!m_current || m_current->bundleID != heard->first) {
            m_current = Call { heard->first, heard->second, now };
            m_suggested = false;
        }
        if (recording || m_suggested || skipped.contains(heard->first))
            return std::nullopt;
        m_suggested = true;
        return SuggestStart { *m_current };
    }

    if (!m_lastHeard)
        return std::nullopt;
    // Milliseconds, so a clock set back reads as no time passed rather than a wrap.
    const double elapsed = double(m_lastHeard->msecsTo(now)) / 1000.0;
    if (recording && m_heardWhileRecording && !m_stopSuggested && elapsed >= stopGrace) {
        m_stopSuggested = true;
        return CallEndedWhileRecording {};
    }
    if (!m_current)
        return std::nullopt;
    if (elapsed >= endGrace) {
        m_current.reset();
        m_suggested = false;
        if (!recording)
            return CallEnded {};
    }
    return std::nullopt;
}

} // namespace lumavert
