#pragma once

#include "platform/linux/AtspiBus.h"

#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert::test {

// One element of the application as a screen reader reads it.
struct AccessibleNode
{
    Accessibility::Element element;
    // AT-SPI's role name: "push button", "page tab", …
    QString role;
    QString name;
    quint64 states = 0;
    QStringList actions;
    // The title of the window it is in.
    QString window;

    bool has(int state) const { return Atspi::has(states, state); }
    // Describes it for a failure message.
    QString describe() const;
};

class FocusAnnouncements;

// The accessible tree of one running process, walked over the AT-SPI bus as Orca would.
class AppAccessibleTree
{
public:
    static constexpr int stateFocusable = 11;
    static constexpr int stateSensitive = 24;

    explicit AppAccessibleTree(qint64 pid);
    ~AppAccessibleTree();

    bool isConnected() const { return m_bus.isConnected(); }
    // Waits until the process's application is on the bus.
    bool waitForApplication(int timeoutMs = 20000);
    // The titles of its showing windows.
    QStringList windows();
    // Waits until a showing window with this title exists.
    bool waitForWindow(const QString& title, int timeoutMs = 20000);
    static constexpr int stateShowing = 25;

    // Every shown element of the showing windows (of the one titled `window` when given),
    // those scrolled out of view included.
    QList<AccessibleNode> walk(const QString& window = {});
    // The first shown element with this role and name, in `window` when given.
    std::optional<AccessibleNode> find(
        const QString& role, const QString& name, const QString& window = {});
    // The last element of this name that is on screen, waiting up to `timeoutMs` for one.
    std::optional<AccessibleNode> waitForShown(const QString& name, int timeoutMs);
    // Runs its action named `action` ("Press", "Toggle", …); false when it has none or refused.
    bool act(const AccessibleNode& node, const QString& action = QStringLiteral("Press"));
    // Whether it holds the keyboard focus once asked to take it, as a screen reader asks.
    bool takesFocus(const AccessibleNode& node);
    // What it says of itself beyond its name.
    QString description(const AccessibleNode& node);
    // The text it holds (AT-SPI's Text interface); none when it has none.
    std::optional<QString> text(const AccessibleNode& node);
    // Its rectangle on screen.
    std::optional<QRectF> extents(const AccessibleNode& node);
    // Clicks its middle with the pointer, as a user does, once its window is what a click there
    // reaches; false when it has no place on screen or no window of the process takes it.
    bool click(const AccessibleNode& node);
    // Clicks `point` once a window of process `pid` is what a click there reaches, reading the
    // point again from `moved` while it waits; false when none takes it.
    static bool clickOnceTaken(
        QPoint point, qint64 pid, const std::function<std::optional<QPoint>()>& moved = {});

    // The element it sits in, and those in it.
    std::optional<AccessibleNode> parent(const AccessibleNode& node);
    QList<AccessibleNode> children(const AccessibleNode& node);
    // From now on, hears where the process says the focus goes, as a screen reader hears it in
    // a pop-up menu: a window of its own, which no walk of the application's windows finds.
    void listenForFocus();
    // The last element of this role the focus was announced on since `listenForFocus`, waiting
    // up to `timeoutMs` for one.
    std::optional<AccessibleNode> announcedFocus(const QString& role, int timeoutMs);

    // Its role and name and those of the elements it sits in, innermost first.
    QString ancestry(const AccessibleNode& node, int depth = 12);
    // The element that has the keyboard focus in the application's active window.
    std::optional<AccessibleNode> focused();
    // The elements Tab moves the focus through, from the one after the focused element until the
    // focus comes back round, stops moving or `limit` presses are made.
    QList<AccessibleNode> tabCycle(int limit);

private:
    QList<Accessibility::Element> showingWindows();
    AccessibleNode read(const Accessibility::Element& element, const QString& window);
    // Not visible, yet with a place on screen: shown, in a view scrolled away from it.
    bool isScrolledAway(const Accessibility::Element& element);
    void collect(const Accessibility::Element& element, const QString& window, int depth,
        QList<AccessibleNode>& into);

    qint64 m_pid;
    AtspiBus m_bus;
    std::optional<Accessibility::Element> m_application;
    std::unique_ptr<FocusAnnouncements> m_announcements;
};

} // namespace lumavert::test
