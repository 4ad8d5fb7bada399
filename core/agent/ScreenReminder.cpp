#include "core/agent/ScreenReminder.h"

#include "platform/UserDefaults.h"

namespace lumavert {
namespace {

const QString lastShownKey = QStringLiteral("screenReminderLast");

std::shared_ptr<UserDefaults> store(const std::optional<QString>& suiteName)
{
    if (suiteName) {
        if (auto suite = UserDefaults::suite(*suiteName))
            return suite;
    }
    return UserDefaults::standard();
}

} // namespace

bool ScreenReminder::isDue(const QDateTime& now) const
{
    const std::optional<QVariant> value = store(suiteName)->object(lastShownKey);
    if (!value || value->typeId() != QMetaType::QDateTime)
        return true;
    const QDateTime last = value->toDateTime();
    return !last.isValid() || last.secsTo(now) >= interval;
}

void ScreenReminder::markShown(const QDateTime& date) const
{
    store(suiteName)->set(lastShownKey, date);
}

} // namespace lumavert
