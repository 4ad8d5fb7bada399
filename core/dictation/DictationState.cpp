#include "core/dictation/DictationState.h"

namespace lumavert {

QString caseName(DictationState::Kind kind)
{
    using Kind = DictationState::Kind;
    switch (kind) {
    case Kind::idle:
        return QStringLiteral("idle");
    case Kind::warming:
        return QStringLiteral("warming");
    case Kind::recording:
        return QStringLiteral("recording");
    case Kind::finalizing:
        return QStringLiteral("finalizing");
    case Kind::transcribing:
        return QStringLiteral("transcribing");
    case Kind::inserting:
        return QStringLiteral("inserting");
    case Kind::done:
        return QStringLiteral("done");
    case Kind::failed:
        return QStringLiteral("failed");
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

QString DictationState::description() const
{
    const QString name = caseName(m_kind);
    switch (m_kind) {
    case Kind::recording:
        return name
            + (m_locked ? QStringLiteral("(locked: true)") : QStringLiteral("(locked: false)"));
    case Kind::done:
        return name + u'(' + caseName(m_outcome) + u')';
    case Kind::failed:
        return name + u'(' + caseName(m_failure) + u')';
    default:
        return name;
    }
}

} // namespace lumavert
