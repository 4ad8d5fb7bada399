#pragma once

#include "platform/GlobalShortcuts.h"

#include <QByteArray>

#include <map>
#include <memory>

class QSocketNotifier;
using Display = struct _XDisplay;

namespace lumavert {

// Global shortcuts as passive key grabs on the X root window, on a connection of its own. A
// name is triggered when the combination's key is let go, never for the repeats of a held key.
class X11GlobalShortcuts final : public GlobalShortcuts
{
    Q_OBJECT

public:
    // Empty display name: $DISPLAY.
    explicit X11GlobalShortcuts(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11GlobalShortcuts() override;

    bool bind(const QString& name, std::optional<QKeyCombination> shortcut) override;

    // The X key symbol for a Qt key; 0 when there is none.
    static unsigned long keysym(Qt::Key key);

private:
    struct Grab
    {
        int keycode = 0;
        unsigned int modifiers = 0;
        bool down = false;
    };

    void readEvents();
    void ungrab(const Grab& grab);

    Display* m_display = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<QString, Grab> m_grabs;
};

} // namespace lumavert
