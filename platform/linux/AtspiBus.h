#pragma once

#include "platform/Accessibility.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

// The names and numbers AT-SPI readers share.
namespace Atspi {

extern const QString accessibleInterface;
extern const QString textInterface;
extern const QString propertiesInterface;
extern const QString registryService;
extern const QString rootPath;

// A call to the registry's event interface (RegisterEvent, DeregisterEvent).
QDBusMessage registryCall(const QString& method, const QList<QVariant>& arguments);

inline constexpr int stateActive = 1;
inline constexpr int stateEditable = 7;
inline constexpr int stateFocused = 12;
inline constexpr int stateShowing = 25;
inline constexpr int stateVisible = 30;
// A table of millions of cells: listing its children makes the application build them all.
inline constexpr int stateManagesDescendants = 31;

inline bool has(quint64 states, int state)
{
    return (states >> state) & 1u;
}

// GTK 4.8 marks only its windows showing, the widgets inside only visible; GTK 3 keeps
// thousands of visible items in its menus and hidden pages. A search walks what shows first and
// takes the visible ones only on a second look.
inline bool mayHoldFocus(quint64 states, bool visibleCounts)
{
    return has(states, stateShowing) || (visibleCounts && has(states, stateVisible));
}

// An EditableText.InsertText length: Qt counts UTF-16 units (and inserts past the text's end
// when told more), every other toolkit bytes of UTF-8 as ATK does; none takes -1 safely.
int insertLength(const QString& text, bool qt);
// Text offsets between the toolkit's count and UTF-16 units of `text`: Qt counts UTF-16 units,
// every other toolkit code points, as AT-SPI says.
int toUtf16(const QString& text, int offset, bool qt);
int fromUtf16(const QString& text, int units, bool qt);
// The count of `text` in the toolkit's units.
int lengthIn(const QString& text, bool qt);

} // namespace Atspi

// Every walk of an application's tree, whoever walks it, stops at this many elements or after
// this long in that application: a tree of millions must cost no more than a large one.
class AtspiWalk
{
public:
    static constexpr int elementLimit = 4000;
    static constexpr std::chrono::milliseconds timeLimit { 1500 };
    static constexpr int depthLimit = 64;
    // The most children listed of an element that manages its descendants.
    static constexpr int managedChildLimit = 1000;

    // Whether one more element of `element`'s application may be looked at.
    bool admits(const Accessibility::Element& element);

private:
    struct Spent
    {
        int elements = 0;
        std::chrono::steady_clock::time_point since;
    };
    std::map<QString, Spent> m_spent;
};

// A private connection to the AT-SPI bus and the plain calls every AT-SPI reader makes on it.
// Each call has its own time-out, and calls may come from several threads at once.
class AtspiBus
{
public:
    using Element = Accessibility::Element;
    using Timeout = Accessibility::Timeout;

    // The AT-SPI bus's address, asked of the session bus (org.a11y.Bus); empty when unknown.
    static QString addressFromSession();
    // A connection named `namePrefix` and a number, to `address`; none when it is empty.
    AtspiBus(const QString& namePrefix, const QString& address);
    ~AtspiBus();
    AtspiBus(const AtspiBus&) = delete;
    AtspiBus& operator=(const AtspiBus&) = delete;

    bool isConnected() const { return m_connection.isConnected(); }
    QDBusConnection& connection() { return m_connection; }

    // The reply's arguments; nothing on an error or a time-out.
    std::optional<QList<QVariant>> call(const Element& element, const QString& interface,
        const QString& method, const QList<QVariant>& arguments, Timeout timeout);
    struct Call
    {
        Element element;
        QString interface;
        QString method;
        QList<QVariant> arguments;
    };
    // The calls sent at once and their replies waited for together, in order: one round trip
    // where one after another would take as many. An application answers its calls in the
    // order they were sent, so a read after a write sees the write.
    std::vector<std::optional<QList<QVariant>>> callTogether(
        const std::vector<Call>& calls, Timeout timeout);
    // Sent and not waited for, its answer dropped: for a call whose effect the next read shows,
    // as the application answers in order.
    void post(const Call& call);
    // How many times a caller has waited on the bus (a call, or calls sent together): the
    // round trips an operation costs.
    int waits() const { return m_waits.load(); }
    // Counts a wait on calls sent straight on the connection.
    void countWait() { ++m_waits; }
    // A D-Bus property of the element; nothing on an error or a time-out.
    std::optional<QVariant> property(
        const Element& element, const QString& interface, const QString& name, Timeout timeout);
    // Every child, as listed; for the registry's desktop and an application's windows.
    std::optional<QList<Element>> children(const Element& element, Timeout timeout);
    // The children a walk may visit: of an element that manages its descendants and has more
    // than AtspiWalk::managedChildLimit only the selected one (never the list, which can run to
    // millions), of any other all of them. `states` are the element's, when already read.
    std::optional<QList<Element>> childrenToWalk(
        const Element& element, std::optional<quint64> states, Timeout timeout);
    // The whole text: CharacterCount first, then GetText up to it (GTK 4 answers an end of -1
    // with nothing).
    std::optional<QString> text(const Element& element, Timeout timeout);
    // The CharacterCount question, to send with others, and the text from `start` up to its
    // answer.
    static Call characterCountCall(const Element& element);
    // The count its answer holds; none for an error or a negative one.
    static std::optional<int> readCount(const std::optional<QList<QVariant>>& countReply);
    std::optional<QString> textUpTo(const Element& element,
        const std::optional<QList<QVariant>>& countReply, Timeout timeout, int start = 0);
    // The element's rectangle on screen (Component.GetExtents in screen coordinates).
    std::optional<QRectF> extents(const Element& element, Timeout timeout);
    // The state bits of the element, as AT-SPI numbers them.
    std::optional<quint64> states(const Element& element, Timeout timeout);
    // The application's active window, else its first showing one.
    std::optional<Element> focusedWindow(const Element& application, Timeout timeout);
    enum class WindowItself { counts, skipped };
    // AT-SPI keeps no focused element per application: the focused state is looked for in the
    // focused window, within the walk's bound.
    std::optional<Element> focusedElement(
        const Element& application, Timeout timeout, WindowItself window);
    // The focused element under the windows, in their order: the first on screen, else the
    // first merely visible. Qt 5 marks the containers above the focused widget focused too, so
    // below a focused element that takes no text the walk goes on for one that does.
    std::optional<Element> findFocused(
        const std::vector<Element>& windows, Timeout timeout, WindowItself window);
    // Whether the element's application is a Qt one, which counts text in UTF-16 units; nothing
    // when its toolkit does not say. Kept per connection.
    std::optional<bool> isQt(const Element& element, Timeout timeout);
    // The question isQt asks, to send with others, and the keeping of its answer.
    static Call toolkitCall(const Element& element);
    bool knowsToolkit(const Element& element);
    void rememberToolkit(const Element& element, const std::optional<QList<QVariant>>& reply);
    // The process that owns the element's connection; the bus answers, never the application.
    std::optional<qint32> processID(const Element& element, Timeout timeout);

    // The state bits a GetState reply carries.
    static quint64 readStates(const QVariant& value);
    // One (service, object path) pair; none for AT-SPI's null object.
    static std::optional<Element> readElement(const QVariant& value);
    // An array of (service, object path) pairs.
    static QList<Element> readElements(const QVariant& value);
    static QList<Element> readElements(const QDBusArgument& argument);

private:
    QString m_name;
    QDBusConnection m_connection;
    std::atomic<int> m_waits { 0 };
    std::mutex m_mutex;
    std::map<QString, bool> m_qtService;
};

} // namespace lumavert
