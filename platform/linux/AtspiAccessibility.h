#pragma once

#include "platform/Accessibility.h"
#include "platform/KeySynthesizer.h"
#include "platform/linux/AtspiBus.h"

#include <QDBusPendingCall>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

// Accessibility over the AT-SPI bus, spoken through QtDBus so that every call has its own
// time-out and calls may run on several threads at once. AT-SPI counts text in code points, Qt
// in UTF-16 units; this backend converts to and from UTF-16.
//
// AT-SPI has no system-wide focus: the focus search asks the application of the active window
// first, then all others at once under one short deadline. One that does not answer in time (a
// frozen process) is left out of the searches until it answers a question sent after the miss,
// so it cannot stall every insertion while a slow moment under load costs no more than one
// search. With no active application on the bus, the one whose field last held the focus has
// the whole time-out, as the active one would.
// The bus's focus events spare most searches: the element the last one named (or the last walk
// found) is asked whether it still holds the focus in the active application, and only when it
// does not is the tree walked (in a browser a walk takes tens of milliseconds).
class AtspiFocusEvents;
class AtspiTextChanges;

class AtspiAccessibility final : public Accessibility
{
public:
    // Finds the AT-SPI bus through the session bus (org.a11y.Bus).
    AtspiAccessibility();
    // Talks to the given AT-SPI bus address.
    explicit AtspiAccessibility(const QString& busAddress);
    ~AtspiAccessibility() override;

    bool isConnected() const;

    // The process of the active window, asked first by the focus search; nothing when unknown.
    // The workspace's frontmost application unless set.
    using ActiveProcess = std::function<std::optional<qint32>()>;
    void setActiveProcess(ActiveProcess activeProcess);

    // How long the other applications have, together, to list their windows.
    static constexpr std::chrono::milliseconds othersDeadline { 250 };
    // How long, at most, an application that did not answer then is left out: until it answers.
    static constexpr std::chrono::seconds unresponsiveFor { 30 };

    std::optional<Element> focusedElement(Timeout timeout) override;
    // How many focus searches walked the windows' trees (tests).
    int treeSearches() const;
    std::optional<qint32> processID(const Element& element, Timeout timeout) override;
    std::optional<Role> role(const Element& element, Timeout timeout) override;
    std::optional<bool> isEditable(const Element& element, Timeout timeout) override;
    std::optional<QString> value(const Element& element, Timeout timeout) override;
    std::optional<Range> selectedRange(const Element& element, Timeout timeout) override;
    bool canSetSelectedText(const Element& element, Timeout timeout) override;
    bool setSelectedText(const Element& element, const QString& text, Timeout timeout) override;
    bool replaceText(
        const Element& element, Range range, const QString& text, Timeout timeout) override;
    // The told element's state, role and interfaces in one round trip, its text, selection and
    // caret in a second (never a password field's).
    std::optional<FocusedText> focusedText(Timeout timeout) override;
    // The deletion of a selection waits for its answer; the insertion and the read after it go
    // together.
    bool replaceSelection(const FocusedText& read, const QString& text,
        std::optional<QString>& after, Timeout timeout) override;
    // Heard from the first watch on; the watches are called on the thread that made this.
    TextChangeWatch watchTextChanges(
        const Element& element, std::function<void()> onChange) override;
    // The round trips waited for on the bus so far (tests).
    int busWaits() const { return m_bus.waits(); }

    // The AT-SPI role name ("entry", "password text", …).
    std::optional<QString> roleName(const Element& element, Timeout timeout);
    // The role an AT-SPI role name stands for.
    static Role roleOf(const QString& roleName);
    std::optional<QStringList> interfaces(const Element& element, Timeout timeout);
    // The state bits of the element, as AT-SPI numbers them.
    std::optional<quint64> states(const Element& element, Timeout timeout);

    // Offsets between UTF-16 units and code points of `text`.
    static int codePointsToUtf16(const QString& text, int codePoints);
    static int utf16ToCodePoints(const QString& text, int units);
    // Inserts at an offset in the toolkit's units. With `landed`, the field's whole text once
    // the insertion is in, the caret ends after the text as if typed (GTK 4's entry leaves it
    // before), and only once the field reads so: a field that ignores the insertion keeps its
    // caret and selection for the paste that follows.
    bool insertText(const Element& element, int offset, const QString& text, Timeout timeout,
        const std::optional<QString>& landed = std::nullopt);

    // Acting beyond inserting.
    bool press(const Element& element, Timeout timeout) override;
    bool selectChild(const Element& parent, int index, Timeout timeout) override;
    bool setText(const Element& element, const QString& text, Timeout timeout) override;
    bool insertAt(
        const Element& element, int location, const QString& text, Timeout timeout) override;
    // Through the registry's device event controller, which types where the X focus is.
    bool typeText(const QString& text, Timeout timeout) override;
    bool pressReturn(bool shift, Timeout timeout) override;
    // Under Wayland the registry's key events reach X11 windows only: Return goes through these
    // keys instead, while they last.
    void pressReturnThrough(std::weak_ptr<KeySynthesizer> keys);

private:
    struct Selection
    {
        // In code points.
        int start = 0;
        int end = 0;
    };
    std::optional<QVariant> property(
        const Element& element, const QString& interface, const QString& name, Timeout timeout);
    std::optional<Selection> selection(const Element& element, Timeout timeout);
    // What an element is, asked together.
    struct Facts
    {
        std::optional<quint64> states;
        std::optional<QString> roleName;
        std::optional<QStringList> interfaces;
    };
    Facts facts(const Element& element, Timeout timeout);
    std::optional<qint32> activeProcessID();
    // The walk for the focused element, remembered unless an event came after `seen`.
    std::optional<Element> searchAndRemember(
        std::optional<qint32> activePid, quint64 seen, Timeout timeout);
    std::optional<Element> searchWindows(const std::vector<Element>& windows, Timeout timeout);
    // The windows of every application that answers within the deadline, asked all at once;
    // the favoured service has its own time-out.
    std::vector<Element> windowsOfResponsive(const std::vector<Element>& applications,
        Timeout deadline, const QString& favoured, Timeout favouredTimeout);
    std::optional<qint32> applicationProcess(const Element& application, Timeout timeout);
    std::optional<Element> searchTree(std::optional<qint32> activePid, Timeout timeout);
    // The element the last focus event (or walk) named, while it is focused and shown in the
    // active application.
    std::optional<Element> focusTold(std::optional<qint32> activePid, Timeout timeout);
    // The focused element that takes text, searched for where Qt told one that takes none: Qt 5
    // marks focused the widgets around the one that has the focus, and tells of them too.
    std::optional<Element> textBesideTold(const Element& told, const Facts& toldFacts,
        std::optional<qint32> activePid, quint64 seen, Timeout timeout);

    AtspiBus m_bus;
    std::weak_ptr<KeySynthesizer> m_returnKeys;
    // Made on the thread that makes this object, whose loop delivers the events.
    std::unique_ptr<AtspiFocusEvents> m_focusEvents;
    std::atomic<int> m_treeSearches { 0 };

    std::mutex m_mutex;
    ActiveProcess m_activeProcess;
    // Bus names are never reused, so a name's process never changes.
    std::map<QString, qint32> m_processOfService;
    struct Unresponsive
    {
        std::chrono::steady_clock::time_point until;
        // A question sent after the miss, with time to spare: its answer lifts the exclusion.
        QDBusPendingCall probe;
    };
    std::map<QString, Unresponsive> m_unresponsive;

    // Made by the first watch, living where the focus events do; goes before the connection.
    std::mutex m_textChangesMutex;
    std::shared_ptr<AtspiTextChanges> m_textChanges;
};

} // namespace lumavert
