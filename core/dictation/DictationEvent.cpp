#include "core/dictation/DictationEvent.h"

#include <array>
#include <utility>

namespace lumavert {
namespace {

using Kind = DictationEvent::Kind;

constexpr std::array<std::pair<Kind, const char*>, 18> names { {
    { Kind::engineFailed, "engineFailed" },
    { Kind::transcriptFailed, "transcriptFailed" },
    { Kind::hotkeyBegin, "hotkeyBegin" },
    { Kind::lockIn, "lockIn" },
    { Kind::finalize, "finalize" },
    { Kind::cancel, "cancel" },
    { Kind::abortAccidental, "abortAccidental" },
    { Kind::engineStarted, "engineStarted" },
    { Kind::audioFinalized, "audioFinalized" },
    { Kind::noAudioCaptured, "noAudioCaptured" },
    { Kind::silenceOnly, "silenceOnly" },
    { Kind::transcriptReady, "transcriptReady" },
    { Kind::queuedForRetry, "queuedForRetry" },
    { Kind::voiceEditFailed, "voiceEditFailed" },
    { Kind::inserted, "inserted" },
    { Kind::insertionFellBackToClipboard, "insertionFellBackToClipboard" },
    { Kind::frontmostChangedAwaitingChip, "frontmostChangedAwaitingChip" },
    { Kind::insertionBlockedSecure, "insertionBlockedSecure" },
} };

} // namespace

QString caseName(DictationEvent::Kind kind)
{
    for (const auto& [value, name] : names) {
        if (value == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

QString DictationEvent::description() const
{
    if (const auto payload = failure())
        return caseName(m_kind) + u'(' + caseName(*payload) + u')';
    return caseName(m_kind);
}

} // namespace lumavert
