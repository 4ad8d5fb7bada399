#include "app/transcribe/SpeakerColors.h"

#include "app/ui/ThemeRuntime.h"

namespace lumavert::SpeakerColors {

int row(const QString& name, const QStringList& speakers)
{
    const qsizetype at = speakers.indexOf(name);
    return at < 0 ? 0 : int(at % qsizetype(rows.size()));
}

QColor color(const QString& name, const QStringList& speakers, const QColor& ink)
{
    const Row& chosen = rows[std::size_t(row(name, speakers))];
    if (!ThemeRuntime::aiIsNeutral())
        return ThemeRuntime::aiColor(chosen.position, 1);
    QColor shade = ink;
    shade.setAlphaF(float(chosen.inkOpacity));
    return shade;
}

} // namespace lumavert::SpeakerColors
