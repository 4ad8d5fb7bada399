#pragma once

#include "base/CancelToken.h"
#include "base/SendScope.h"
#include "base/TextModel.h"
#include "platform/AccessibilityReader.h"

#include <QFuture>
#include <QObject>
#include <QRectF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace lumavert {

class AccessibilityWaker;
class Clock;
class KeyEvents;
class PasteInserter;
class TextInserting;
class Workspace;

// Fills the empty fields of the focused window of another application with the user's own
// details (their name and snippets): walks the window over accessibility, asks the text model
// which detail goes where, types each value through the insertion path under the overlay, and
// says what it did. It never submits anything, never types into a password field (told by its
// role, whatever its label) or a field whose label is sensitive, types only values found in the
// user's details, and stops when the user clicks or switches away. Main thread only; one fill at
// a time. Rectangles are desktop pixels with the origin at the top left, as accessibility and
// X11 report them.
class FormFiller final : public QObject
{
    Q_OBJECT

public:
    using Element = AccessibilityReader::Element;

    struct Field
    {
        Element element;
        QString label;
        QRectF frame;
        bool operator==(const Field&) const = default;
    };

    // Nothing was typed and the fill was not stopped.
    struct NotFilled
    {
        QString message;
        bool operator==(const NotFilled&) const = default;
    };
    // Something was typed, or the fill was stopped.
    struct Filled
    {
        QString message;
        bool stopped = false;
        bool operator==(const Filled&) const = default;
    };
    using Outcome = std::variant<NotFilled, Filled>;

    struct Form
    {
        // In reading order.
        std::vector<Field> fields;
        // Password fields, in the order the walk met them.
        std::vector<Field> secure;
        // Null when the window's frame could not be read.
        QRectF window;
    };

    // The window of the target application, as the overlay finds it on screen.
    struct TargetWindow
    {
        // The X11 window id.
        quint64 window = 0;
        int layer = 0;
        bool operator==(const TargetWindow&) const = default;
    };

    // What the filler shows while it works (the overlay over the form).
    class Overlay
    {
    public:
        virtual ~Overlay() = default;
        // Any thread: it touches no overlay state.
        virtual std::optional<TargetWindow> findWindow(qint32 pid, QRectF frame) = 0;
        virtual void show(std::optional<TargetWindow> target, QRectF frame) = 0;
        virtual void lock(bool leftSide, QRectF field) = 0;
        // The box's id; nothing when nothing is shown.
        virtual std::optional<int> highlight(QRectF field, double position) = 0;
        virtual void fade(std::optional<int> box) = 0;
        virtual void hideSoon() = 0;
    };

    struct Dependencies
    {
        std::shared_ptr<AccessibilityReader> reader;
        std::shared_ptr<Workspace> workspace;
        // Tells whether the user clicked since the fill began typing; none: no click stops it.
        std::shared_ptr<KeyEvents> keyEvents;
        // The insertion path the values are typed through.
        TextInserting* inserter = nullptr;
        // Clears a field for an undo (Ctrl+A, then Delete).
        PasteInserter* paster = nullptr;
        Overlay* overlay = nullptr;
        // Wakes the application's tree before a walk; none: nothing is woken.
        AccessibilityWaker* waker = nullptr;
        Clock* clock = nullptr;
        // Accessibility calls run on a worker thread, one at a time, so that a hung application
        // never stalls the main thread; tests run them in place.
        bool detachCalls = true;
    };

    // The walk's bounds: a time-out for every call, elements, fields and time.
    static constexpr std::chrono::milliseconds callTimeout { 50 };
    static constexpr int elementBudget = 4000;
    static constexpr int fieldLimit = 40;
    static constexpr std::chrono::milliseconds walkTime { 500 };
    static constexpr std::chrono::milliseconds focusPoll { 25 };
    static constexpr int focusPolls = 6;
    static constexpr std::chrono::milliseconds valuePoll { 50 };
    static constexpr int valuePolls = 10;
    static constexpr std::chrono::milliseconds clearPoll { 30 };
    static constexpr int clearPolls = 10;

    explicit FormFiller(Dependencies dependencies, QObject* parent = nullptr);

    // Fills the form in front for the process `pid` (never this process), as `spoken` asked,
    // with `model`, telling `statusChanged` "Reading the form" and then the progress texts, and
    // `progressChanged` 0, then the share done after each field that could be focused. `send`
    // records the request.
    QCoro::Task<Outcome> fill(
        qint32 pid, QString spoken, std::shared_ptr<TextModel> model, SendScope send = {});
    // Stops a running fill before its next field.
    void stop();
    // Clears what the last fill typed, newest first, leaving alone what the user changed since:
    // (cleared, total); nothing when the filled application is not in front (the record is kept).
    QCoro::Task<std::optional<std::pair<int, int>>> undoFill();

    Form readForm(qint32 pid);
    QString label(const Element& element);
    bool isWritable(const Element& element);
    QCoro::Task<bool> focus(Element element, qint32 pid);
    QRectF currentFrame(const Field& field);
    std::optional<QString> readValue(const Element& element);
    // What the field holds once it took the value; none when it did not.
    QCoro::Task<std::optional<QString>> type(QString value, Element element, qint32 pid);
    QCoro::Task<std::optional<QString>> waitForValue(Element element, QString value);

    // Whether `a` comes before `b` on the page: the higher first unless their tops are within
    // 4 pixels, then the one further left.
    static bool readingOrder(const Field& a, const Field& b);

    // What the last fill left in each field, in the order typed.
    const std::vector<std::pair<Element, QString>>& filledFields() const { return m_filled; }
    std::optional<qint32> lastFilledPid() const { return m_lastFilledPid; }

signals:
    // The status line of the running fill.
    void statusChanged(std::optional<QString> text);
    // The share of the fields done; nothing: no bar.
    void progressChanged(std::optional<double> share);

private:
    // Runs an accessibility call as the dependencies say. Awaited by name: GCC 12 destroys some
    // temporaries of a co_await expression twice.
    template<typename F> auto call(F work) -> QFuture<decltype(work())>;
    QCoro::Task<std::optional<QString>> valueNow(Element element);
    QCoro::Task<bool> focusedNow(Element element, qint32 pid);
    bool isFocused(const Element& element, qint32 pid);
    std::optional<QString> bundleOf(qint32 pid);
    bool frontIs(qint32 pid);

    Dependencies m_dependencies;
    std::vector<std::pair<Element, QString>> m_filled;
    std::optional<qint32> m_lastFilledPid;
    CancelToken m_cancel;
};

} // namespace lumavert
