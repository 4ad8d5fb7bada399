#pragma once

#include "platform/AccessibilityReader.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

// An in-memory tree of applications, windows and elements, each attribute readable or not.
// Thread-safe: readers may walk it from their own threads. Text is held as QString; offsets are
// answered in code points, as on AT-SPI.
class FakeAccessibilityReader final : public AccessibilityReader
{
public:
    struct Node
    {
        // Application nodes: the process they stand for.
        std::optional<qint32> pid;
        std::optional<Accessibility::Role> role;
        std::optional<QString> name;
        std::optional<QString> description;
        std::optional<QRectF> frame;
        // Keys of the parent and children; nothing: cannot be read.
        std::optional<QString> parent;
        std::optional<QStringList> children;
        // Nothing: the element has no text to read.
        std::optional<QString> text;
        // Reads of a part of the text fail; the whole text still reads.
        bool partialTextFails = false;
        // In code points; nothing: cannot be read.
        std::optional<Selection> selection;
        std::optional<QHash<QString, QString>> attributes;
        std::optional<QString> accessibleId;
        std::optional<QString> document;
        std::optional<QString> link;
        // Application nodes: their focused window and element.
        std::optional<QString> focusedWindow;
        std::optional<QString> focusedElement;
        // For form fields; nothing: cannot be read.
        std::optional<States> states;
        std::optional<QStringList> labelledBy;
        std::optional<bool> editableText;
        // Whether asking for the focus is refused.
        bool refusesFocus = false;
    };

    // Runs before every call, outside the lock, with the element asked about (the application
    // element for application lookups): tests block here or move a fake clock.
    std::function<void(const Element&)> onCall;
    // Text watches cannot be made.
    bool watchesFail = false;

    Element add(const QString& key, Node node);
    // Changes a node under the lock.
    void update(const QString& key, const std::function<void(Node&)>& change);
    static Element element(const QString& key);
    // Sets the element's text and tells its watchers (call on their thread).
    void changeText(const QString& key, const std::optional<QString>& text);

    int callCount() const { return m_calls.load(); }
    // Keys whose text was asked for, in order.
    QStringList textReads() const;
    std::vector<Timeout> timeouts() const;
    int watchCount() const;

    std::optional<Element> application(qint32 pid, Timeout timeout) override;
    std::optional<QList<Element>> windows(const Element& application, Timeout timeout) override;
    std::optional<Element> focusedWindow(const Element& application, Timeout timeout) override;
    std::optional<Element> focusedElement(const Element& application, Timeout timeout) override;
    std::optional<Accessibility::Role> role(const Element& element, Timeout timeout) override;
    std::optional<QString> name(const Element& element, Timeout timeout) override;
    std::optional<QString> description(const Element& element, Timeout timeout) override;
    std::optional<QRectF> frame(const Element& element, Timeout timeout) override;
    std::optional<Element> parent(const Element& element, Timeout timeout) override;
    std::optional<QList<Element>> children(const Element& element, Timeout timeout) override;
    std::optional<int> characterCount(const Element& element, Timeout timeout) override;
    std::optional<QString> text(
        const Element& element, int start, int end, Timeout timeout) override;
    std::optional<Selection> selection(const Element& element, Timeout timeout) override;
    std::optional<QHash<QString, QString>> objectAttributes(
        const Element& element, Timeout timeout) override;
    std::optional<QString> accessibleId(const Element& element, Timeout timeout) override;
    std::optional<QString> documentLocation(const Element& element, Timeout timeout) override;
    std::optional<QString> linkTarget(const Element& element, Timeout timeout) override;
    std::unique_ptr<TextWatch> watchText(const Element& element) override;
    std::optional<States> states(const Element& element, Timeout timeout) override;
    std::optional<QList<Element>> labelledBy(const Element& element, Timeout timeout) override;
    std::optional<bool> offersEditableText(const Element& element, Timeout timeout) override;
    // Makes the element its application's focused one (the application whose tree holds it) and
    // sets its focused state.
    bool grabFocus(const Element& element, Timeout timeout) override;

private:
    class Watch;
    template<typename T>
    std::optional<T> read(const Element& element, Timeout timeout,
        const std::function<std::optional<T>(const Node&)>& field);

    mutable std::mutex m_mutex;
    std::map<QString, Node> m_nodes;
    QStringList m_textReads;
    std::vector<Timeout> m_timeouts;
    std::atomic<int> m_calls { 0 };
    struct Watcher
    {
        int id = 0;
        QString key;
        // Lives on the thread that made it, as changeText() is called.
        TextWatch* watch = nullptr;
    };
    std::shared_ptr<std::vector<Watcher>> m_watchers = std::make_shared<std::vector<Watcher>>();
    int m_nextWatch = 0;
};

} // namespace lumavert
