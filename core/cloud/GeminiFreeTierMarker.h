#pragma once

#include "base/SecretBytes.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumavert {

class UserDefaults;

// Remembers for a day that the user's own Gemini key met the free tier's limits, so that work
// with many requests runs fewer at once meanwhile. The marker names the key by a fingerprint
// (never the key itself), so storing another key makes it stale at once.
namespace GeminiFreeTierMarker {

inline const QString defaultsKey = QStringLiteral("geminiFreeTierSeen");
inline constexpr qint64 freshSeconds = 86400;

// The first 8 bytes of the SHA-256 of the key's UTF-8 text, in lower-case hex; no key hashes the
// empty text.
QString keyFingerprint(const std::optional<SecretBytes>& key);
QString keyFingerprint();

// Whether a marker for this key was written less than a day before `now` (or after it).
bool isFresh(
    const UserDefaults& defaults, const std::optional<SecretBytes>& key, const QDateTime& now);
bool isFresh();

// Writes the marker for the key at `now`, replacing any earlier one; straight to the defaults, so
// no settings-changed notification goes out.
void record(UserDefaults& defaults, const std::optional<SecretBytes>& key, const QDateTime& now);
void record();

} // namespace GeminiFreeTierMarker
} // namespace lumavert
