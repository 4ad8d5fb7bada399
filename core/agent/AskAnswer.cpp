#include "core/agent/AskAnswer.h"

#include <QHashFunctions>

namespace lumavert {

QString AskTurn::rawValue(Role role)
{
    return role == Role::user ? QStringLiteral("user") : QStringLiteral("model");
}

std::optional<AskTurn::Role> AskTurn::roleFromRaw(const QString& raw)
{
    if (raw == QLatin1String("user"))
        return Role::user;
    if (raw == QLatin1String("model"))
        return Role::model;
    return std::nullopt;
}

size_t qHash(const AskAnswer::Source& source, size_t seed)
{
    return qHashMulti(seed, source.title, source.url);
}

} // namespace lumavert
