#include "app/updates/UpdateFeedConfig.h"

namespace lumavert::UpdateFeedConfig {
namespace {

std::optional<QString> nonEmpty(const char* value)
{
    const QString text = QString::fromUtf8(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

std::optional<QString> feedAddress()
{
    return nonEmpty(LUMAVERT_UPDATE_FEED);
}

std::optional<QString> publicKey()
{
    return nonEmpty(LUMAVERT_UPDATE_PUBLIC_KEY);
}

} // namespace lumavert::UpdateFeedConfig
