#include "app/pill/PillPresses.h"

#include "base/HandOver.h"
#include "core/foundation/NotificationCenter.h"

namespace lumavert {

PillPresses::PillPresses(QObject* parent)
    : QObject(parent)
{
    auto& center = NotificationCenter::defaultCenter();
    const auto later = [this](auto press) { postTo(this, std::move(press)); };
    const auto text = [](const QVariant& object) -> std::optional<QString> {
        if (object.typeId() != QMetaType::QString)
            return std::nullopt;
        return object.toString();
    };
    center.observe(
        RestingPill::actionNotification,
        [this, later, text](const QVariant& object) {
            const auto raw = text(object);
            if (const auto action = raw ? pillActionFromRaw(*raw) : std::nullopt)
                later([this, action = *action] { emit actionPressed(action); });
        },
        this);
    center.observe(
        RestingPill::stopNotification,
        [this, later](const QVariant&) { later([this] { emit stopPressed(); }); }, this);
    center.observe(
        RestingPill::dotNotification,
        [this, later](const QVariant&) { later([this] { emit dotPressed(); }); }, this);
    center.observe(
        RestingPill::toolbarNotification,
        [this, later, text](const QVariant& object) {
            const auto raw = text(object);
            if (const auto item = raw ? RestingPill::itemFromRaw(*raw) : std::nullopt)
                later([this, item = *item] { emit toolbarPressed(item); });
        },
        this);
}

} // namespace lumavert
