#pragma once

#include <QString>

#include <optional>

namespace lumavert::UpdateFeedConfig {

// The feed address and public key this build was made with; nothing when the build has none.
std::optional<QString> feedAddress();
std::optional<QString> publicKey();

} // namespace lumavert::UpdateFeedConfig
