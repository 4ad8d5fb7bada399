#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// What a session is for; anything but a plain dictation is stored in the session record.
enum class SessionPurpose { dictation, ask, reply, instruction, agent };

QString toRaw(SessionPurpose purpose);
std::optional<SessionPurpose> sessionPurposeFromRaw(const QString& raw);

} // namespace lumavert
