#include "core/insights/CelebrationHistory.h"

#include "core/insights/Milestones.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace lumavert {

CelebrationHistory CelebrationHistory::load(UserDefaults& defaults)
{
    CelebrationHistory history;
    const auto stored = defaults.object(defaultsKey);
    if (!stored)
        return history;
    const QJsonObject object = QJsonDocument::fromJson(stored->toString().toUtf8()).object();
    for (const QJsonValue& key : object.value(QStringLiteral("shown")).toArray()) {
        if (key.isString())
            history.shown.insert(key.toString());
    }
    if (const QJsonValue day = object.value(QStringLiteral("lastDay")); day.isString())
        history.lastDay = day.toString();
    history.recapsShown = std::max(0, object.value(QStringLiteral("recapsShown")).toInt());
    const QDateTime recapAt = QDateTime::fromString(
        object.value(QStringLiteral("lastRecapAt")).toString(), Qt::ISODateWithMs);
    if (recapAt.isValid())
        history.lastRecapAt = recapAt.toUTC();
    return history;
}

void CelebrationHistory::save(UserDefaults& defaults) const
{
    QStringList keys(shown.begin(), shown.end());
    keys.sort();
    QJsonObject object { { QStringLiteral("shown"), QJsonArray::fromStringList(keys) },
        { QStringLiteral("recapsShown"), recapsShown } };
    if (lastDay)
        object.insert(QStringLiteral("lastDay"), *lastDay);
    if (lastRecapAt)
        object.insert(
            QStringLiteral("lastRecapAt"), lastRecapAt->toUTC().toString(Qt::ISODateWithMs));
    defaults.set(
        defaultsKey, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

bool CelebrationHistory::isBaselined(UserDefaults& defaults)
{
    const auto stored = defaults.object(baselinedKey);
    return stored && stored->toBool();
}

void CelebrationHistory::setBaselined(UserDefaults& defaults, bool baselined)
{
    defaults.set(baselinedKey, baselined);
}

void CelebrationHistory::markBaseline(UserDefaults& defaults, const QSet<QString>& keys)
{
    CelebrationHistory history = load(defaults);
    history.shown.unite(keys);
    history.save(defaults);
}

void CelebrationHistory::record(UserDefaults& defaults, const Celebration& celebration,
    const QSet<QString>& keys, const QDateTime& now, const InsightsCalendar& calendar)
{
    CelebrationHistory history = load(defaults);
    history.shown.unite(keys);
    history.lastDay = Milestones::dayKey(now, calendar);
    if (celebration.kind() == Celebration::Kind::recap) {
        ++history.recapsShown;
        history.lastRecapAt = now.toUTC();
    }
    history.save(defaults);
}

} // namespace lumavert
