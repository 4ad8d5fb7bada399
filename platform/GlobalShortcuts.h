#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// Key combinations that act anywhere on the desktop, each bound under a name. Lives on the main
// thread.
class GlobalShortcuts : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalShortcuts() override = default;

    // Binds the name to a combination, replacing what it had; none unbinds it. Its presses come
    // as triggered(name). False when the desktop refused the combination (another program holds
    // it).
    virtual bool bind(const QString& name, std::optional<QKeyCombination> shortcut) = 0;

    // How many presses of bound combinations the desktop kept from every application (a grabbed
    // key reaches no window), so that a count of the user's keys can leave them out. Any thread.
    static quint64 pressesKeptFromApplications();

    // The process's backend, installed at start-up; one that binds nothing until then.
    static std::shared_ptr<GlobalShortcuts> current();
    static void install(std::shared_ptr<GlobalShortcuts> shortcuts);

signals:
    // The combination bound to `name` was let go. A receiver may bind again from here.
    void triggered(const QString& name);

protected:
    // Backends call it as a bound combination goes down.
    static void notePressKeptFromApplications();
};

} // namespace lumavert
