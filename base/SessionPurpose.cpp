#include "base/SessionPurpose.h"

#include <array>
#include <utility>

namespace lumavert {
namespace {

constexpr std::array<std::pair<SessionPurpose, const char*>, 5> names { {
    { SessionPurpose::dictation, "dictation" },
    { SessionPurpose::ask, "ask" },
    { SessionPurpose::reply, "reply" },
    { SessionPurpose::instruction, "instruction" },
    { SessionPurpose::agent, "agent" },
} };

} // namespace

QString toRaw(SessionPurpose purpose)
{
    for (const auto& [value, name] : names) {
        if (value == purpose)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<SessionPurpose> sessionPurposeFromRaw(const QString& raw)
{
    for (const auto& [value, name] : names) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace lumavert
