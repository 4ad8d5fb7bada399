#pragma once

#include "platform/Accessibility.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace lumavert {

// The focused window of one application, element by element, for readers that walk it. Every
// call takes its own time-out. Roles are those of Accessibility. Lives on the main thread.
class WindowTree : public QObject
{
    Q_OBJECT
public:
    using Element = Accessibility::Element;
    using Timeout = std::chrono::milliseconds;

    // Screen rectangle, device pixels.
    struct Frame
    {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Frame&) const = default;
    };

    // What one element says of itself, read together.
    struct Attributes
    {
        Accessibility::Role role = Accessibility::Role::other;
        std::optional<QString> value;
        std::optional<QString> title;
        std::optional<QString> description;
        QList<Element> children;
        std::optional<Frame> frame;
    };

    using QObject::QObject;
    ~WindowTree() override = default;

    virtual std::optional<Element> application(qint32 pid, Timeout timeout) = 0;
    virtual std::optional<Element> focusedWindow(const Element& application, Timeout timeout) = 0;
    // The element of the application that has the keyboard focus.
    virtual std::optional<Element> focusedElement(const Element& application, Timeout timeout) = 0;
    virtual std::optional<Element> parent(const Element& element, Timeout timeout) = 0;
    // Nothing when the element did not answer within the time-out.
    virtual std::optional<Attributes> attributes(const Element& element, Timeout timeout) = 0;
    // Emits focusChanged whenever the keyboard focus or the active window changes inside the
    // process. One process at a time: a new watch replaces the last, and 0 ends it. Called on
    // the main thread. Watches nothing by default.
    virtual void watchFocus(qint32 pid) { (void)pid; }

    // The process's backend, installed at start-up; one that sees no application until then.
    static std::shared_ptr<WindowTree> current();
    static void install(std::shared_ptr<WindowTree> tree);

signals:
    // On the main thread: the focus moved inside the watched process.
    void focusChanged();
};

} // namespace lumavert
