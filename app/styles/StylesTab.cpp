#include "app/styles/StylesTab.h"

namespace lumavert::StylesTabs {

using PromptV1::ToneCategory;

QString rawValue(StylesTab tab)
{
    switch (tab) {
    case StylesTab::email:
        return QStringLiteral("email");
    case StylesTab::workChat:
        return QStringLiteral("workChat");
    case StylesTab::personal:
        return QStringLiteral("personal");
    case StylesTab::other:
        return QStringLiteral("other");
    case StylesTab::aiCode:
        return QStringLiteral("aiCode");
    case StylesTab::cleanup:
        return QStringLiteral("cleanup");
    }
    return {};
}

std::optional<StylesTab> fromRaw(const QString& raw)
{
    for (StylesTab tab : kAllStylesTabs)
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

QString title(StylesTab tab)
{
    switch (tab) {
    case StylesTab::email:
        return QStringLiteral("Email");
    case StylesTab::workChat:
        return QStringLiteral("Work chat");
    case StylesTab::personal:
        return QStringLiteral("Personal");
    case StylesTab::other:
        return QStringLiteral("Other");
    case StylesTab::aiCode:
        return QStringLiteral("AI & code");
    case StylesTab::cleanup:
        return QStringLiteral("Clean-up");
    }
    return {};
}

std::optional<ToneCategory> category(StylesTab tab)
{
    switch (tab) {
    case StylesTab::email:
        return ToneCategory::email;
    case StylesTab::workChat:
        return ToneCategory::workChat;
    case StylesTab::personal:
        return ToneCategory::personalChat;
    case StylesTab::other:
        return ToneCategory::neutral;
    case StylesTab::aiCode:
    case StylesTab::cleanup:
        return std::nullopt;
    }
    return std::nullopt;
}

QString appliesWords(ToneCategory category)
{
    switch (category) {
    case ToneCategory::email:
        return QStringLiteral("email");
    case ToneCategory::workChat:
        return QStringLiteral("work chat");
    case ToneCategory::personalChat:
        return QStringLiteral("personal messages");
    case ToneCategory::code:
        return QStringLiteral("code");
    case ToneCategory::aiChat:
        return QStringLiteral("AI chats");
    case ToneCategory::neutral:
        return QStringLiteral("everything else");
    }
    return {};
}

} // namespace lumavert::StylesTabs
