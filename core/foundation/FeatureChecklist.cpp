#include "core/foundation/FeatureChecklist.h"

#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"

#include <QStringList>

#include <algorithm>

namespace lumavert {
namespace {

const QString kDone = QStringLiteral("featureChecklistDone");
const QString kHidden = QStringLiteral("featureChecklistHidden");
const QString kSawAllDone = QStringLiteral("featureChecklistSawAllDone");

} // namespace

QString FeatureChecklist::rawValue(Item item)
{
    switch (item) {
    case Item::dictate:
        return QStringLiteral("dictate");
    case Item::style:
        return QStringLiteral("style");
    case Item::writingTools:
        return QStringLiteral("writingTools");
    case Item::agent:
        return QStringLiteral("agent");
    case Item::screen:
        return QStringLiteral("screen");
    case Item::meeting:
        return QStringLiteral("meeting");
    }
    return {};
}

std::optional<FeatureChecklist::Item> FeatureChecklist::itemFromRaw(const QString& raw)
{
    for (Item item : allItems)
        if (rawValue(item) == raw)
            return item;
    return std::nullopt;
}

QString FeatureChecklist::title(Item item)
{
    switch (item) {
    case Item::dictate:
        return QStringLiteral("Dictate anywhere");
    case Item::style:
        return QStringLiteral("Pick your style");
    case Item::writingTools:
        return QStringLiteral("Fix text with writing tools");
    case Item::agent:
        return QStringLiteral("Ask Lumavert something");
    case Item::screen:
        return QStringLiteral("Let Lumavert see your screen");
    case Item::meeting:
        return QStringLiteral("Record or transcribe");
    }
    return {};
}

QString FeatureChecklist::detail(Item item)
{
    return detail(item, SettingsStore().hotkeyKey());
}

QString FeatureChecklist::detail(Item item, const TalkKeyWords& words)
{
    if (words.kind == TalkKeyKind::heldKey && !words.unavailable)
        return detail(item, words.key);
    switch (item) {
    case Item::dictate:
        if (words.unavailable)
            return QStringLiteral("Click the pill in any text box and talk.");
        if (words.kind == TalkKeyKind::pressOnly)
            return QStringLiteral("Press %1 in any text box, talk, press it again.")
                .arg(words.keyName());
        return QStringLiteral("Press your desktop shortcut in any text box, talk, press it again.");
    case Item::agent:
        return QStringLiteral("Press your Ask shortcut and ask, or say what to write or change.");
    case Item::screen:
        return QStringLiteral("So it sees what you mean: a chat, a picture, a form. Only while you "
                              "ask.");
    case Item::style:
    case Item::writingTools:
    case Item::meeting:
        break;
    }
    return detail(item, words.key);
}

QString FeatureChecklist::detail(Item item, HotkeyKey talkKey)
{
    switch (item) {
    case Item::dictate:
        return QStringLiteral("Hold %1 in any text box, talk, let go.").arg(shortName(talkKey));
    case Item::style:
        return QStringLiteral("Choose how your words look in email, chat and the rest.");
    case Item::writingTools:
        return QStringLiteral("Select text, then open writing tools.");
    case Item::agent:
        return QStringLiteral("Hold %1 with %2 and ask, or say what to write or change.")
            .arg(shortName(talkKey), agentModifierName(talkKey));
    case Item::screen:
        return QStringLiteral("So it sees what you mean: a chat, a picture, a form. Only while you "
                              "hold the keys.");
    case Item::meeting:
        return QStringLiteral("Record a call in Meetings, or drop a file in Transcribe.");
    }
    return {};
}

std::shared_ptr<UserDefaults> FeatureChecklist::defaults() const
{
    if (suiteName)
        if (auto suite = UserDefaults::suite(*suiteName))
            return suite;
    return UserDefaults::standard();
}

QSet<QString> FeatureChecklist::doneItems() const
{
    const QStringList stored = defaults()->stringArray(kDone).value_or(QStringList {});
    return QSet<QString>(stored.begin(), stored.end());
}

bool FeatureChecklist::isDone(Item item) const
{
    return doneItems().contains(rawValue(item));
}

int FeatureChecklist::doneCount() const
{
    const QSet<QString> done = doneItems();
    return int(std::count_if(allItems.begin(), allItems.end(),
        [&](Item item) { return done.contains(rawValue(item)); }));
}

bool FeatureChecklist::isAllDone() const
{
    return doneCount() == int(allItems.size());
}

bool FeatureChecklist::isVisible() const
{
    auto d = defaults();
    if (d->boolean(kHidden).value_or(false))
        return false;
    if (!isAllDone())
        return true;
    return !d->boolean(kSawAllDone).value_or(false);
}

void FeatureChecklist::markDone(Item item) const
{
    QSet<QString> done = doneItems();
    if (done.contains(rawValue(item)))
        return;
    done.insert(rawValue(item));
    QStringList sorted(done.begin(), done.end());
    sorted.sort();
    defaults()->set(kDone, sorted);
    if (!suiteName)
        NotificationCenter::defaultCenter().post(changedNotification);
}

void FeatureChecklist::hide() const
{
    defaults()->set(kHidden, true);
}

void FeatureChecklist::noteAllDoneSeen() const
{
    if (isAllDone())
        defaults()->set(kSawAllDone, true);
}

} // namespace lumavert
