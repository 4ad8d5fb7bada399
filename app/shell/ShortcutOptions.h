#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace lumavert {

// The options a desktop's keyboard shortcut runs the application with where no chord reaches
// it (a compositor without global shortcuts, a native window with the focus): the first run
// launches the application, the later ones are handed over to it. Each option does what its
// chord does. Only a program of the user's own can pass an option (a link passes a URL).
class ShortcutOptions final : public QObject
{
    Q_OBJECT

public:
    // Reads the selection of the front window and opens the writing tools over it.
    static constexpr const char* writingToolsOption = "--writing-tools";
    // One run starts a spoken request to the agent (the Ask panel without one), the next
    // finishes it.
    static constexpr const char* toggleAskOption = "--toggle-ask";

    explicit ShortcutOptions(QObject* parent = nullptr);

    static bool isOption(const QString& argument);

    // False when the argument is none of them. While launching, the option waits for launched().
    bool take(const QString& argument, bool launching);
    // Whether options wait: the launch then opens no main window.
    bool waiting() const { return m_toggles || !m_waiting.isEmpty(); }
    // Runs, in their order, what came while launching.
    void launched();

signals:
    // The hands-free toggle goes its own way (the URL commands'); the others run the shortcut
    // of that name.
    void handsFreeToggled();
    void shortcutRequested(const QString& name);

private:
    // The hands-free toggle ran an odd number of times while launching.
    bool m_toggles = false;
    QStringList m_waiting;
};

} // namespace lumavert
