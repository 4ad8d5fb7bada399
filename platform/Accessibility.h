#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// The accessibility tree of other applications: the focused element, what it is, its text, and
// inserting into it. Every call takes its own messaging time-out: a hung application costs at
// most that long per call. Roles are named by one enumeration on every backend; text offsets and
// lengths are UTF-16 code units on every backend.
class Accessibility
{
public:
    using Timeout = std::chrono::milliseconds;

    // What an element is, as far as the rules that insert and read text care.
    enum class Role {
        other,
        // One line of text.
        textField,
        // Several lines of text.
        textArea,
        comboBox,
        searchField,
        // A web page's document.
        webArea,
        // A password field: never typed into, never read.
        passwordText,
        // A terminal emulator's screen: what is set there is typed to the shell.
        terminal,
        // A window or dialog.
        window,
        heading,
        // Text that is shown, not edited (a label).
        staticText,
        button,
        menu,
        menuItem,
        menuBar,
        toolbar,
        // A row of tabs.
        tabGroup,
        // A container of other elements (a panel, a section of a page).
        group,
        listItem,
        table,
        row,
        cell,
        scrollArea,
        // A region a page marks for navigation (main, navigation, complementary …).
        landmark,
        // A piece of a page that stands on its own: a post, a comment, a message.
        article,
        // The roles below tell apart only what the readers of other applications' windows match.
        list,
        // A tree or a tree table.
        outline,
        // A spin button.
        incrementor,
        application,
        checkBox,
        radioButton,
        // One tab of a row of tabs.
        tab,
        link,
        image,
        slider,
        progressIndicator,
        splitGroup,
        splitter,
    };

    // One element of another process's tree. Empty fields name no element.
    struct Element
    {
        // The owner's connection (or the fake's application key).
        QString service;
        QString path;
        bool isValid() const { return !service.isEmpty() && !path.isEmpty(); }
        bool operator==(const Element&) const = default;
    };

    struct Range
    {
        int location = 0;
        int length = 0;
        bool operator==(const Range&) const = default;
    };

    // What the inserting rules read of the focused element, all at one moment.
    struct FocusedText
    {
        Element element;
        std::optional<qint32> pid;
        std::optional<Role> role;
        // Nothing when unreadable; never read from a password field.
        std::optional<QString> value;
        std::optional<Range> selection;
        // Whether the selection can be replaced (canSetSelectedText).
        bool settable = false;
    };

    virtual ~Accessibility() = default;

    // The element that holds the keyboard focus, system-wide; nothing when none can be read.
    virtual std::optional<Element> focusedElement(Timeout timeout) = 0;
    // The process that owns the element.
    virtual std::optional<qint32> processID(const Element& element, Timeout timeout) = 0;
    virtual std::optional<Role> role(const Element& element, Timeout timeout) = 0;
    // Whether the element says it is editable; nothing when it does not say.
    virtual std::optional<bool> isEditable(const Element& element, Timeout timeout) = 0;
    // The element's whole text; nothing when it has no text to read.
    virtual std::optional<QString> value(const Element& element, Timeout timeout) = 0;
    virtual std::optional<Range> selectedRange(const Element& element, Timeout timeout) = 0;
    // Whether the selected text can be replaced (the element accepts inserted text).
    virtual bool canSetSelectedText(const Element& element, Timeout timeout) = 0;
    // Replaces the selection with `text`, or inserts it at the caret when nothing is selected.
    // False when the element refused or did not answer.
    virtual bool setSelectedText(const Element& element, const QString& text, Timeout timeout) = 0;
    // Replaces the text in `range` (UTF-16 units) with `text`, wherever the selection is. False
    // when the element refused, did not answer or cannot be edited this way.
    virtual bool replaceText(
        const Element& element, Range range, const QString& text, Timeout timeout)
    {
        (void)element;
        (void)range;
        (void)text;
        (void)timeout;
        return false;
    }

    // The focused element and what it says of its text. A backend whose every question is a
    // round trip to the other process asks them together; this one asks them one by one.
    virtual std::optional<FocusedText> focusedText(Timeout timeout);
    // Replaces the selection `read` found with `text`, and reads the element's text right
    // after into `after` (nothing when unreadable). False when the element refused or did not
    // answer.
    virtual bool replaceSelection(const FocusedText& read, const QString& text,
        std::optional<QString>& after, Timeout timeout);

    // Acting on other applications beyond inserting: pressing and selecting their controls,
    // setting a field's whole text, and typing as synthetic keys. Each is false when the
    // element refused, did not answer or cannot do it; a backend without them refuses all.

    // Performs the element's first action named "click", "press", "activate" or "jump" (in
    // any case); no other action is ever performed.
    virtual bool press(const Element& element, Timeout timeout);
    // Selects the child at `index` of a list-like element, as a click on a chat-list row does.
    virtual bool selectChild(const Element& parent, int index, Timeout timeout);
    // Replaces the element's whole text.
    virtual bool setText(const Element& element, const QString& text, Timeout timeout);
    // Inserts `text` at `location` (UTF-16 units), wherever the caret is.
    virtual bool insertAt(
        const Element& element, int location, const QString& text, Timeout timeout);
    // Types `text` as synthetic key presses into whatever holds the keyboard focus, system-wide:
    // the caller checks first that this is the field it means. No line breaks.
    virtual bool typeText(const QString& text, Timeout timeout);
    // Presses Return where the keyboard focus is; with `shift`, Shift+Return (a line break
    // inside a chat message).
    virtual bool pressReturn(bool shift, Timeout timeout);

    // The text-changed and caret-moved events of the element's application, which tell when a
    // write can be read back. `onChange` runs on the thread that made the backend, once per
    // event, until the returned watch is dropped; null when the backend hears no such events.
    using TextChangeWatch = std::shared_ptr<void>;
    virtual TextChangeWatch watchTextChanges(
        const Element& element, std::function<void()> onChange);

    // The process's accessibility backend, installed at start-up; one that sees no element
    // until then.
    static std::shared_ptr<Accessibility> current();
    static void install(std::shared_ptr<Accessibility> accessibility);

    // Whether the desktop's accessibility bus answers now: without it nothing can be typed into
    // other applications. Asked afresh each time, as the bus may come and go; false until the
    // process's backend installs how to ask.
    static bool busAnswers();
    static void installBusProbe(std::function<bool()> probe);
};

} // namespace lumavert
