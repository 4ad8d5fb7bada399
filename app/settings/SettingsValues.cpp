#include "app/settings/SettingsValues.h"

#include "core/base/Text.h"

namespace lumavert::SettingsValues {

QString mask(const QString& key)
{
    const QString bullets(12, QChar(0x2022));
    if (Text::graphemeCount(key) < 11)
        return bullets;
    return Text::graphemePrefix(key, 4) + bullets + Text::graphemeSuffix(key, 3);
}

} // namespace lumavert::SettingsValues
