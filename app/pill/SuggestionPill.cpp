#include "app/pill/SuggestionPill.h"

#include <cmath>

namespace lumavert::SuggestionPill {

QString clockText(double seconds)
{
    // A clock that went wrong (not finite, beyond any recording) reads as no time at all.
    const qint64 s = std::isfinite(seconds) && seconds > 0 && seconds < 1e12 ? qint64(seconds) : 0;
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

QString accessibilityLabel(const QString& app)
{
    return app + QStringLiteral(". Take meeting notes?");
}

} // namespace lumavert::SuggestionPill
