#pragma once

#include <QString>
#include <QStringList>

namespace lumavert {

// The user's choices about context hints, kept in the standard user defaults: whether hints are
// gathered, and the terms never to be sent as hints. Every write announces the changed key.
class ContextHintsStore
{
public:
    static bool enabled();
    static void setEnabled(bool enabled);

    // In the order they were blocked, spelled as the user blocked them.
    static QStringList blocked();
    // Nothing happens when the term is already blocked in any case.
    static void block(const QString& term);
    // Removes the term in every case.
    static void unblock(const QString& term);
};

} // namespace lumavert
