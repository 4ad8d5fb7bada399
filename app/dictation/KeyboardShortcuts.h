#pragma once

#include "platform/GlobalShortcuts.h"
#include "platform/UserDefaults.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <set>

namespace lumavert {

// The recordable global shortcuts, by name, kept in user defaults ("shortcut.<name>", in the
// portable key-sequence form; an empty text is a shortcut the user cleared). A name's default
// is stored at its first use when nothing is stored for it, so a cleared default stays cleared.
class KeyboardShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit KeyboardShortcuts(std::shared_ptr<UserDefaults> defaults = UserDefaults::standard(),
        QObject* parent = nullptr);

    // The built-in shortcut of a name: Ctrl+Alt+N for "quickDraft", Ctrl+Alt+Space for
    // "writingTools", none for the others.
    // The process's recorder over the standard user defaults; the shortcuts followed from
    // start-up and the settings window share it.
    static KeyboardShortcuts& shared();

    static std::optional<QKeySequence> defaultShortcut(const QString& name);
    static QString storageKey(const QString& name);

    std::optional<QKeySequence> shortcut(const QString& name);
    // The shortcut as the recorder shows it ("Ctrl+Alt+N"); empty when there is none.
    Q_INVOKABLE QString display(const QString& name);
    // A key press from the recorder; false when it is no usable shortcut (a lone modifier, or a
    // key without Ctrl, Alt or Super other than a function key).
    Q_INVOKABLE bool record(const QString& name, int key, int modifiers);
    Q_INVOKABLE void clear(const QString& name);
    // Binds the name's shortcut on the desktop, now and after every change; its presses come as
    // triggered(name).
    void follow(const QString& name);

signals:
    void changed(const QString& name);
    // The desktop saw the followed name's shortcut pressed.
    void triggered(const QString& name);

private:
    void ensureDefault(const QString& name);
    void rebind(const QString& name);

    std::shared_ptr<UserDefaults> m_defaults;
    std::set<QString> m_followed;
    // The desktop bound to last, whose presses are heard; another one installed since is
    // heard from the next binding on.
    std::weak_ptr<GlobalShortcuts> m_desktop;
};

} // namespace lumavert
