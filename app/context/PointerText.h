#pragma once

#include "platform/Accessibility.h"
#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"
#include "platform/TextSelection.h"
#include "platform/Workspace.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class SerialQueue;

// What lies under the mouse pointer in another application.
struct PointerTarget
{
    // Never blank.
    QString text;
    // For a web block the block's element, else the element under the pointer.
    Accessibility::Element element;
    // Where `text` is in the element's text (UTF-16 units); only for a paragraph of a field
    // that can be edited, which is what makes the target replaceable in place.
    std::optional<Accessibility::Range> range;
    // Never 0, never this process.
    qint32 pid = 0;
    std::optional<QString> bundleID;
    std::optional<QString> appName;
    // Desktop pixels, origin at the top left, as every rectangle of the seams.
    std::optional<QRectF> anchor;
    // The element is in the focused window of the frontmost application.
    bool isInFocusedWindow = false;

    bool operator==(const PointerTarget&) const = default;
};

// Finds the text under the mouse pointer through the accessibility tree: the paragraph of a
// text under it, the block of a web page, a label's text or a chat bubble's message. The read
// runs on a worker thread of its own and never holds up the caller beyond its budget. Nothing
// is read from this process's windows, password fields or private applications.
class PointerText
{
public:
    using Element = Accessibility::Element;
    using Range = Accessibility::Range;
    using Role = Accessibility::Role;

    struct Dependencies
    {
        // Empty: the installed backends, the system clock, this process, the screens of the
        // GUI application and the shared accessibility waker.
        std::shared_ptr<Accessibility> accessibility;
        std::shared_ptr<AccessibilityReader> reader;
        std::shared_ptr<TextSelection> selection;
        std::shared_ptr<Workspace> workspace;
        Clock* clock = nullptr;
        qint32 ownPID = 0;
        std::function<QList<QRectF>()> screens;
        std::function<void(const QString& appID, qint32 pid)> wake;
    };

    // Every message to another application.
    static constexpr Accessibility::Timeout timeout { 200 };
    static constexpr int depthLimit = 59;
    static constexpr int visitLimit = 600;
    static constexpr int childLimit = 400;
    static constexpr int chainLimit = 6;
    static constexpr int webAreaClimb = 40;
    static constexpr int collectBudget = 400;
    static constexpr int blockLimit = 2000;
    static constexpr int labelLimit = 2000;
    static constexpr double widestCharacter = 200;

    PointerText();
    explicit PointerText(Dependencies dependencies);
    // Waits for a read still running.
    ~PointerText();
    PointerText(const PointerText&) = delete;
    PointerText& operator=(const PointerText&) = delete;

    // What is under the pointer now, or nothing once `budget` seconds have passed; a read that
    // ends later is dropped. Await on the main thread.
    QCoro::Task<std::optional<PointerTarget>> current(double budget);

    // The read at a point; blocks on the applications asked. `screens` place the anchor.
    std::optional<PointerTarget> target(QPointF point, const QList<QRectF>& screens) const;
    std::optional<QString> stringForRange(const Element& element, Range range) const;
    // The visible text of the element's subtree in reading order; `budget` counts the
    // elements the whole walk may visit.
    QString collectText(const Element& element, int& budget) const;
    bool isInFocusedWindow(const Element& element, qint32 pid) const;

private:
    struct Paragraph
    {
        QString text;
        Range range;
    };
    struct Collected
    {
        QString text;
        std::optional<Role> role;
    };

    Role roleOf(const Element& element) const;
    std::optional<Element> descend(
        const Element& element, int depth, int& visits, QPointF point) const;
    bool isInWebArea(const Element& element) const;
    std::optional<PointerTarget> webBlock(
        const Element& element, PointerTarget base, const QList<QRectF>& screens) const;
    std::optional<PointerTarget> paragraphTarget(const Element& element, Role role, QPointF point,
        PointerTarget base, const QList<QRectF>& screens) const;
    std::optional<Paragraph> paragraph(const Element& element, int index, int count) const;
    std::optional<PointerTarget> labelTarget(
        const Element& element, PointerTarget base, const QList<QRectF>& screens) const;
    Collected collect(const Element& element, int& budget) const;

    Dependencies m_dependencies;
    Clock& m_clock;
    // Last: destroyed first, so a read still running finishes before what it uses goes.
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace lumavert
