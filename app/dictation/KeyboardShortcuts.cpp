#include "app/dictation/KeyboardShortcuts.h"

namespace lumavert {

KeyboardShortcuts::KeyboardShortcuts(std::shared_ptr<UserDefaults> defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
{
}

KeyboardShortcuts& KeyboardShortcuts::shared()
{
    static KeyboardShortcuts* instance = new KeyboardShortcuts();
    return *instance;
}

void KeyboardShortcuts::follow(const QString& name)
{
    m_followed.insert(name);
    rebind(name);
}

void KeyboardShortcuts::rebind(const QString& name)
{
    if (!m_followed.contains(name))
        return;
    const auto sequence = shortcut(name);
    std::optional<QKeyCombination> combination;
    if (sequence)
        combination = (*sequence)[0];
    const auto desktop = GlobalShortcuts::current();
    if (m_desktop.lock() != desktop) {
        if (const auto previous = m_desktop.lock())
            disconnect(previous.get(), &GlobalShortcuts::triggered, this, nullptr);
        m_desktop = desktop;
        // Others bind names of their own there.
        connect(desktop.get(), &GlobalShortcuts::triggered, this, [this](const QString& pressed) {
            if (m_followed.contains(pressed))
                emit triggered(pressed);
        });
    }
    desktop->bind(name, combination);
}

std::optional<QKeySequence> KeyboardShortcuts::defaultShortcut(const QString& name)
{
    if (name == u"quickDraft")
        return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N);
    if (name == u"writingTools")
        return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space);
    return std::nullopt;
}

QString KeyboardShortcuts::storageKey(const QString& name)
{
    return QStringLiteral("shortcut.") + name;
}

void KeyboardShortcuts::ensureDefault(const QString& name)
{
    const auto fallback = defaultShortcut(name);
    if (fallback && !m_defaults->object(storageKey(name)))
        m_defaults->set(storageKey(name), fallback->toString(QKeySequence::PortableText));
}

std::optional<QKeySequence> KeyboardShortcuts::shortcut(const QString& name)
{
    ensureDefault(name);
    const auto stored = m_defaults->object(storageKey(name));
    if (!stored)
        return std::nullopt;
    const QKeySequence sequence
        = QKeySequence::fromString(stored->toString(), QKeySequence::PortableText);
    if (sequence.isEmpty())
        return std::nullopt;
    return sequence;
}

QString KeyboardShortcuts::display(const QString& name)
{
    const auto sequence = shortcut(name);
    return sequence ? sequence->toString(QKeySequence::NativeText) : QString();
}

bool KeyboardShortcuts::record(const QString& name, int key, int modifiers)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_AltGr:
    case Qt::Key_unknown:
        return false;
    default:
        break;
    }
    const auto mods = Qt::KeyboardModifiers(modifiers)
        & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    // A plain letter would fire while the user types.
    if (!functionKey && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QKeySequence sequence(QKeyCombination(mods, Qt::Key(key)));
    ensureDefault(name);
    m_defaults->set(storageKey(name), sequence.toString(QKeySequence::PortableText));
    rebind(name);
    emit changed(name);
    return true;
}

void KeyboardShortcuts::clear(const QString& name)
{
    ensureDefault(name);
    m_defaults->set(storageKey(name), QString());
    rebind(name);
    emit changed(name);
}

} // namespace lumavert
