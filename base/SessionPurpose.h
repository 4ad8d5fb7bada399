#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// What a session is for; anything but a plain dictation is stored in the session record.
enum class SessionPurpose { dictation, ask, reply, instruction, agent };

QString toRaw(SessionPurpose purpose);
std::optional<SessionPurpose> sessionPurposeFromRaw(const QString& raw);

// Sessions whose transcript answers a request (ask, reply, instruction) rather than being typed
// as dictated; they skip gathering workspace hints, among other things.
inline bool isRequest(SessionPurpose purpose)
{
    return purpose == SessionPurpose::ask || purpose == SessionPurpose::reply
        || purpose == SessionPurpose::instruction;
}

} // namespace lumavert
