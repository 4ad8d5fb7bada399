#include "app/pill/PillState.h"

namespace lumavert {

bool PillState::isActive() const
{
    const Kind k = kind();
    return k == Kind::listening || k == Kind::processing || k == Kind::landing;
}

bool PillState::locked() const
{
    const auto* listening = std::get_if<Listening>(&m_value);
    return listening && listening->locked;
}

std::optional<int> PillState::words() const
{
    const auto* success = std::get_if<Success>(&m_value);
    return success ? success->words : std::nullopt;
}

QString PillState::text() const
{
    if (const auto* notice = std::get_if<Notice>(&m_value))
        return notice->text;
    if (const auto* error = std::get_if<Error>(&m_value))
        return error->text;
    if (const auto* suggestion = std::get_if<Suggestion>(&m_value))
        return suggestion->app;
    if (const auto* celebration = std::get_if<Celebration>(&m_value))
        return celebration->text;
    return {};
}

QDateTime PillState::since() const
{
    const auto* meeting = std::get_if<Meeting>(&m_value);
    return meeting ? meeting->since : QDateTime();
}

QString PillState::symbol() const
{
    const auto* celebration = std::get_if<Celebration>(&m_value);
    return celebration ? celebration->symbol : QString();
}

} // namespace lumavert
