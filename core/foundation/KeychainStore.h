#pragma once

#include "base/SecretBytes.h"

#include <QString>

#include <optional>

namespace lumavert {

// The user's own Gemini API key in the keyring. Nothing is kept in memory: every call asks the
// keyring, so a key saved elsewhere in the process is seen at once. The key read stays in a
// SecretBytes, out of any core dump, until its reader lets it go.
namespace KeychainStore {

inline constexpr const char* account = "gemini-api-key";
inline constexpr const char* label = "Lumavert — Gemini API key";

// "ai.lumavert.mac", or "ai.lumavert.mac.dev" in a development build; decided once.
QString service();

// Nothing when there is no key, when it is not UTF-8, or when no keyring answers. The key's
// bytes are its UTF-8.
std::optional<SecretBytes> apiKey();
// Replaces any stored key with this one, unchanged (an empty text is stored as empty). The new
// item is stored before any other copy is removed, so a failed save keeps the old key.
bool save(const SecretBytes& key);
// The same for a key as typed: its UTF-8 goes straight into undumped pages. The typed text stays
// the caller's to wipe.
bool save(QStringView key);
// Removes the key everywhere; true when something was removed.
bool deleteKey(bool notify);

// Moves a development key kept in a plain file into the keyring, and only then removes the file.
void migrateDevKeyFile();
void migrateDevKeyFile(const QString& path);
// ".config/lumavert/apikey.dev" under the home folder.
QString devKeyFilePath();

} // namespace KeychainStore
} // namespace lumavert
