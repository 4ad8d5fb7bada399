#include "core/foundation/StyleStore.h"

#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"

namespace lumavert {
namespace {

using PromptV1::ToneCategory;

const QString kStyles = QStringLiteral("styles");
const QString kAppCategories = QStringLiteral("styleAppCategories");

} // namespace

std::shared_ptr<UserDefaults> StyleStore::defaults() const
{
    if (suiteName)
        if (auto suite = UserDefaults::suite(*suiteName))
            return suite;
    return UserDefaults::standard();
}

// A dictionary whose values are all texts; anything else reads as nothing.
std::optional<QVariantMap> StyleStore::textDictionary(const QString& key) const
{
    auto map = defaults()->dictionary(key);
    if (!map)
        return std::nullopt;
    for (const QVariant& value : *map)
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
    return map;
}

WritingStyle StyleStore::style(ToneCategory category) const
{
    const WritingStyle fallback = PromptV1::defaultStyle(category);
    const auto styles = textDictionary(kStyles);
    if (!styles)
        return fallback;
    const auto it = styles->constFind(PromptV1::rawValue(category));
    if (it == styles->constEnd())
        return fallback;
    return writingStyleFromRaw(it->toString()).value_or(fallback);
}

void StyleStore::setStyle(WritingStyle style, ToneCategory category) const
{
    QVariantMap styles = textDictionary(kStyles).value_or(QVariantMap {});
    styles.insert(PromptV1::rawValue(category), rawValue(style));
    write(styles, kStyles);
}

QMap<QString, ToneCategory> StyleStore::categoryOverrides() const
{
    QMap<QString, ToneCategory> overrides;
    const QVariantMap stored = textDictionary(kAppCategories).value_or(QVariantMap {});
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (auto category = PromptV1::toneCategoryFromRaw(it->toString()))
            overrides.insert(it.key(), *category);
    return overrides;
}

void StyleStore::setCategory(std::optional<ToneCategory> category, const QString& bundleID) const
{
    QVariantMap stored = textDictionary(kAppCategories).value_or(QVariantMap {});
    if (category)
        stored.insert(bundleID, PromptV1::rawValue(*category));
    else
        stored.remove(bundleID);
    write(stored, kAppCategories);
}

ToneCategory StyleStore::category(const std::optional<QString>& bundleID) const
{
    if (bundleID) {
        const auto overrides = categoryOverrides();
        const auto it = overrides.constFind(*bundleID);
        if (it != overrides.constEnd())
            return *it;
    }
    return PromptV1::toneCategoryForBundleID(bundleID);
}

QString StyleStore::toneInstruction(ToneCategory category, WritingStyle style)
{
    const QString veryCasualMessage = QStringLiteral(
        "Tone: very casual message. All lowercase, minimal punctuation, no trailing period. Keep "
        "contractions and slang as spoken.");
    const QString fullChat
        = QStringLiteral("Tone: chat message with proper capitalization and full punctuation.");
    switch (category) {
    case ToneCategory::email:
        switch (style) {
        case WritingStyle::formal:
            return QStringLiteral(
                "Tone: professional email. Complete sentences; keep greetings and "
                "sign-offs as spoken.");
        case WritingStyle::casual:
            return QStringLiteral("Tone: friendly email. Complete sentences with relaxed wording; "
                                  "keep greetings and sign-offs as spoken.");
        case WritingStyle::veryCasual:
            return QStringLiteral("Tone: very casual email. All lowercase, light punctuation; keep "
                                  "greetings and sign-offs as spoken.");
        }
        break;
    case ToneCategory::workChat:
        switch (style) {
        case WritingStyle::formal:
            return fullChat;
        case WritingStyle::casual:
            return QStringLiteral("Tone: casual-professional chat message. No trailing period on a "
                                  "single-sentence message.");
        case WritingStyle::veryCasual:
            return veryCasualMessage;
        }
        break;
    case ToneCategory::personalChat:
        switch (style) {
        case WritingStyle::formal:
            return fullChat;
        case WritingStyle::casual:
            return QStringLiteral(
                "Tone: informal message. Keep contractions and slang as spoken. No "
                "trailing period.");
        case WritingStyle::veryCasual:
            return veryCasualMessage;
        }
        break;
    case ToneCategory::code:
        return QStringLiteral("Technical dictation. Preserve identifiers, file names, and casing "
                              "conventions like camelCase or snake_case exactly as spoken.");
    case ToneCategory::aiChat:
        return QStringLiteral("Prompt for an AI assistant. Keep every requirement and detail "
                              "exactly; plain sentences.");
    case ToneCategory::neutral:
        switch (style) {
        case WritingStyle::formal:
            return {};
        case WritingStyle::casual:
            return QStringLiteral(
                "Tone: relaxed. Keep contractions as spoken; lighter punctuation.");
        case WritingStyle::veryCasual:
            return QStringLiteral("Tone: very casual. All lowercase, minimal punctuation. Keep "
                                  "contractions and slang as spoken.");
        }
        break;
    }
    return {};
}

void StyleStore::write(const QVariantMap& dictionary, const QString& key) const
{
    defaults()->set(key, dictionary);
    NotificationCenter::defaultCenter().post(SettingsStore::settingChangedName(), key);
}

} // namespace lumavert
