#pragma once

#include "platform/AccessibilityReader.h"
#include "platform/linux/AtspiBus.h"

#include <map>
#include <mutex>

namespace lumavert {

// The reader over the AT-SPI bus, through QtDBus: every call has its own time-out and calls may
// run on several threads at once.
class AtspiAccessibilityReader final : public AccessibilityReader
{
public:
    // Finds the AT-SPI bus through the session bus (org.a11y.Bus).
    AtspiAccessibilityReader();
    explicit AtspiAccessibilityReader(const QString& busAddress);
    ~AtspiAccessibilityReader() override;

    bool isConnected() const { return m_bus.isConnected(); }

    // AT-SPI's own name of the element's role ("entry", "password text"…), for tools and tests.
    std::optional<QString> roleName(const Element& element, Timeout timeout);
    // An AT-SPI role name as the readers' role: `other` for one no reader tells apart.
    static Accessibility::Role roleOf(const QString& roleName);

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
    bool grabFocus(const Element& element, Timeout timeout) override;

private:
    class Watch;
    bool offers(const Element& element, const QString& interface, Timeout timeout);
    std::optional<qint32> processOf(const QString& service, Timeout timeout);
    bool registerTextEvents();

    AtspiBus m_bus;
    std::mutex m_mutex;
    // Bus names are never reused, so a name's process never changes.
    std::map<QString, qint32> m_processOfService;
    bool m_textEventsRegistered = false;
};

} // namespace lumavert
