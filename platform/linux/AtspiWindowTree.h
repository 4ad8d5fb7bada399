#pragma once

#include "platform/WindowTree.h"
#include "platform/linux/AtspiBus.h"

#include <memory>

namespace lumavert {

// The window tree over the AT-SPI bus, through QtDBus so that every call has its own time-out
// and reads may run off the main thread. An element's attributes are asked for all at once and
// awaited together.
class AtspiFocusEvents;

class AtspiWindowTree final : public WindowTree
{
    Q_OBJECT
public:
    // Finds the AT-SPI bus through the session bus (org.a11y.Bus).
    AtspiWindowTree();
    explicit AtspiWindowTree(const QString& busAddress);
    ~AtspiWindowTree() override;

    bool isConnected() const { return m_bus.isConnected(); }

    std::optional<Element> application(qint32 pid, Timeout timeout) override;
    std::optional<Element> focusedWindow(const Element& application, Timeout timeout) override;
    std::optional<Element> focusedElement(const Element& application, Timeout timeout) override;
    std::optional<Element> parent(const Element& element, Timeout timeout) override;
    std::optional<Attributes> attributes(const Element& element, Timeout timeout) override;
    // Listens for the focus and window-activation events of every application on the bus (the
    // registry asks applications to send them only while someone listens) and passes on those
    // of the watched process.
    void watchFocus(qint32 pid) override;

private:
    AtspiBus m_bus;
    std::unique_ptr<AtspiFocusEvents> m_focusEvents;
};

} // namespace lumavert
