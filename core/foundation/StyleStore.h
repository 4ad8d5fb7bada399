#pragma once

#include "base/PromptV1.h"
#include "base/WritingStyle.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <array>
#include <memory>
#include <optional>

namespace lumavert {

class UserDefaults;

// The chosen style per category and the user's own placement of applications in categories.
// Nothing is cached: every call reads the defaults anew.
struct StyleStore
{
    std::optional<QString> suiteName;

    // The categories that offer a style choice, in display order.
    static constexpr std::array<PromptV1::ToneCategory, 4> styledCategories {
        PromptV1::ToneCategory::personalChat, PromptV1::ToneCategory::workChat,
        PromptV1::ToneCategory::email, PromptV1::ToneCategory::neutral
    };

    WritingStyle style(PromptV1::ToneCategory category) const;
    void setStyle(WritingStyle style, PromptV1::ToneCategory category) const;

    QMap<QString, PromptV1::ToneCategory> categoryOverrides() const;
    // No category removes the placement, so the built-in table applies again.
    void setCategory(std::optional<PromptV1::ToneCategory> category, const QString& bundleID) const;
    PromptV1::ToneCategory category(const std::optional<QString>& bundleID) const;

    // The tone line of the clean-up and finishing prompts; empty means no line.
    static QString toneInstruction(PromptV1::ToneCategory category, WritingStyle style);

    // Stores the dictionary and announces the key as a changed setting.
    void write(const QVariantMap& dictionary, const QString& key) const;

private:
    std::shared_ptr<UserDefaults> defaults() const;
    std::optional<QVariantMap> textDictionary(const QString& key) const;
};

} // namespace lumavert
