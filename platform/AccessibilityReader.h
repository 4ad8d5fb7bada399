#pragma once

#include "platform/Accessibility.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace lumavert {

// Follows the text of one element until destroyed.
class AccessibilityTextWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AccessibilityTextWatch() override = default;

signals:
    // On the thread that made the watch, whenever the element's text changed.
    void changed();
};

// Other applications' accessibility trees, one attribute per call, for the readers of screen
// text and hints. Every call takes its own time-out; an attribute that cannot be read, or did not
// answer in time, is nothing. Roles are those of the accessibility seam, each backend mapping its
// own names to them. Text offsets and counts are code points, as AT-SPI counts them; screen
// rectangles are device pixels with a top-left origin.
class AccessibilityReader
{
public:
    using Element = Accessibility::Element;
    using Timeout = std::chrono::milliseconds;

    // Code points.
    struct Selection
    {
        int start = 0;
        int end = 0;
        bool operator==(const Selection&) const = default;
    };

    using TextWatch = AccessibilityTextWatch;

    virtual ~AccessibilityReader() = default;

    // The process's application element; nothing when it is not on the accessibility bus.
    virtual std::optional<Element> application(qint32 pid, Timeout timeout) = 0;
    virtual std::optional<QList<Element>> windows(const Element& application, Timeout timeout) = 0;
    // The application's active window, else its first showing one.
    virtual std::optional<Element> focusedWindow(const Element& application, Timeout timeout) = 0;
    // The element of the application that holds the keyboard focus.
    virtual std::optional<Element> focusedElement(const Element& application, Timeout timeout) = 0;

    virtual std::optional<Accessibility::Role> role(const Element& element, Timeout timeout) = 0;
    // Nothing for an empty name: AT-SPI has no absent one.
    virtual std::optional<QString> name(const Element& element, Timeout timeout) = 0;
    virtual std::optional<QString> description(const Element& element, Timeout timeout) = 0;
    virtual std::optional<QRectF> frame(const Element& element, Timeout timeout) = 0;
    virtual std::optional<Element> parent(const Element& element, Timeout timeout) = 0;
    virtual std::optional<QList<Element>> children(const Element& element, Timeout timeout) = 0;

    virtual std::optional<int> characterCount(const Element& element, Timeout timeout) = 0;
    // The text from `start` to `end` (code points; -1 ends at the end). A password field's text
    // is never answered.
    virtual std::optional<QString> text(const Element& element, int start, int end, Timeout timeout)
        = 0;
    // The selection, or the caret as an empty one.
    virtual std::optional<Selection> selection(const Element& element, Timeout timeout) = 0;

    // The toolkit's attributes of the element (a web element's "id", "class"…).
    virtual std::optional<QHash<QString, QString>> objectAttributes(
        const Element& element, Timeout timeout)
        = 0;
    // The identifier the application gave the element for tools and tests.
    virtual std::optional<QString> accessibleId(const Element& element, Timeout timeout) = 0;
    // Where the document an element shows is stored (a URL or a path).
    virtual std::optional<QString> documentLocation(const Element& element, Timeout timeout) = 0;
    // The address a link element leads to.
    virtual std::optional<QString> linkTarget(const Element& element, Timeout timeout) = 0;

    // A watch whose changed() comes from the calling thread's event loop whenever the element's
    // text changes; nothing when changes cannot be followed (the caller polls instead).
    virtual std::unique_ptr<TextWatch> watchText(const Element& element) = 0;

    // What a form filler asks of a field: its states, its label element, whether it takes edited
    // text, and moving the keyboard focus to it. A backend that cannot tell answers nothing.
    struct States
    {
        bool enabled = false;
        bool focused = false;
        bool editable = false;
        // A window or frame that is the active one.
        bool active = false;
        bool operator==(const States&) const = default;
    };
    virtual std::optional<States> states(const Element& element, Timeout timeout)
    {
        (void)element;
        (void)timeout;
        return std::nullopt;
    }
    // The elements that label this one (a label beside a field).
    virtual std::optional<QList<Element>> labelledBy(const Element& element, Timeout timeout)
    {
        (void)element;
        (void)timeout;
        return std::nullopt;
    }
    // Whether the element's text can be edited through the accessibility interface.
    virtual std::optional<bool> offersEditableText(const Element& element, Timeout timeout)
    {
        (void)element;
        (void)timeout;
        return std::nullopt;
    }
    // Asks the application to give the element the keyboard focus; false when it refused or did
    // not answer.
    virtual bool grabFocus(const Element& element, Timeout timeout)
    {
        (void)element;
        (void)timeout;
        return false;
    }

    // The process's backend, installed at start-up; one that sees no application until then.
    static std::shared_ptr<AccessibilityReader> current();
    static void install(std::shared_ptr<AccessibilityReader> reader);
};

} // namespace lumavert
