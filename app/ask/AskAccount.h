#pragma once

#include <QDateTime>
#include <QStringList>
#include <QUrl>

namespace lumavert {

// What asking reads of the user's key and settings, each time it asks.
class AskAccount
{
public:
    virtual ~AskAccount() = default;
    virtual QUrl endpoint() const = 0;
    virtual bool hasKey() const = 0;
    // The personal dictionary's terms within a byte budget.
    virtual QStringList vocabulary(int budget, const QDateTime& now) const = 0;
};

} // namespace lumavert
