#include "base/TranscriptionError.h"

#include <array>
#include <utility>

namespace lumavert {
namespace {

using Case = TranscriptionError::Case;

constexpr std::array<std::pair<Case, const char*>, 12> names { {
    { Case::network, "network" },
    { Case::badRequest, "badRequest" },
    { Case::modelUnavailable, "modelUnavailable" },
    { Case::offline, "offline" },
    { Case::auth, "auth" },
    { Case::rateLimitedDaily, "rateLimitedDaily" },
    { Case::rateLimitedTransient, "rateLimitedTransient" },
    { Case::timeout, "timeout" },
    { Case::emptyTranscript, "emptyTranscript" },
    { Case::safetyBlocked, "safetyBlocked" },
    { Case::implausible, "implausible" },
    { Case::signedOut, "signedOut" },
} };

} // namespace

TranscriptionError TranscriptionError::network(const QString& message)
{
    TranscriptionError error(Case::network);
    error.m_message = message;
    return error;
}

TranscriptionError TranscriptionError::badRequest(const QString& message)
{
    TranscriptionError error(Case::badRequest);
    error.m_message = message;
    return error;
}

TranscriptionError TranscriptionError::modelUnavailable(
    const QString& model, const std::optional<QString>& detail)
{
    TranscriptionError error(Case::modelUnavailable);
    error.m_model = model;
    error.m_detail = detail;
    return error;
}

QString TranscriptionError::caseName(Case kind)
{
    for (const auto& [value, name] : names) {
        if (value == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<TranscriptionError::Case> TranscriptionError::caseFromName(const QString& name)
{
    for (const auto& [value, text] : names) {
        if (name == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

} // namespace lumavert
