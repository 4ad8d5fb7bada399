#pragma once

#include "app/settings/SettingsSection.h"
#include "app/settings/SettingsValues.h"
#include "platform/SystemSettingsPanes.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace lumavert {

// The "Setup status" card: what dictation needs that is not there yet, each with its fix.
namespace HealthHeader {

struct Check
{
    QString id;
    QString title;
    bool ok = true;
    QString status;
    QString fixTitle;
    // The fix: a section of this window to reveal, or a page of the desktop's settings.
    std::optional<SettingsSection> reveal;
    std::optional<SystemSettingsPanes::Pane> pane;
    bool operator==(const Check&) const = default;
};

// The four checks, in their fixed order.
std::vector<Check> checks(const SettingsValues& values);
// "Microphone, typing, your key and fn are ready.", or the desktop shortcut where no key is heard.
QString allSetSentence(const SettingsValues& values);
// The failing checks as the card draws them: {"id", "title", "status", "fixTitle"}.
QVariantList failing(const SettingsValues& values);

} // namespace HealthHeader
} // namespace lumavert
