#pragma once

#include "platform/TextSelection.h"
#include "platform/Workspace.h"
#include "platform/linux/AtspiBus.h"

#include <QByteArray>

#include <memory>
#include <mutex>

using Display = struct _XDisplay;

namespace lumavert {

// Selections over the AT-SPI bus (offsets converted between UTF-16 and the code points AT-SPI
// counts, Qt's UTF-16 units taken as they are), the X PRIMARY selection with the process of its
// owner, and activation through the workspace (a _NET_ACTIVE_WINDOW request).
class AtspiTextSelection final : public TextSelection
{
public:
    // Finds the AT-SPI bus through the session bus; an empty display name means $DISPLAY.
    explicit AtspiTextSelection(std::shared_ptr<Workspace> workspace, QByteArray displayName = {});
    AtspiTextSelection(const QString& busAddress, std::shared_ptr<Workspace> workspace,
        QByteArray displayName = {});
    ~AtspiTextSelection() override;

    bool select(const Element& element, Range range, Timeout timeout) override;
    bool focus(const Element& element, Timeout timeout) override;
    std::optional<QRectF> bounds(const Element& element, Range range, Timeout timeout) override;
    std::optional<QString> text(const Element& element, Range range, Timeout timeout) override;
    std::optional<Range> lineAt(const Element& element, int index, Timeout timeout) override;
    // Asks the owner on a connection of its own, so any thread may wait for it.
    std::optional<Primary> primary(Timeout timeout) override;
    bool activate(qint32 pid) override;
    std::optional<QPointF> pointer() override;
    std::optional<Element> elementAt(QPointF point, Timeout timeout) override;
    std::optional<int> indexAt(const Element& element, QPointF point, Timeout timeout) override;

    // The process of the client that owns the X window, told by the window's resource base:
    // a selection is often owned by a hidden window that carries no _NET_WM_PID of its own.
    std::optional<qint32> processOfWindow(unsigned long window);

private:
    struct CodePoints
    {
        int start = 0;
        int end = 0;
    };
    // The UTF-16 range in the toolkit's units of the element's current text; none when out of it.
    std::optional<CodePoints> codePoints(const Element& element, Range range, Timeout timeout);
    bool openDisplay();
    // The process of the topmost client window at the point, as the X server stacks them.
    std::optional<qint32> processAt(QPointF point);
    std::optional<Element> applicationOf(qint32 pid, Timeout timeout);

    AtspiBus m_bus;
    std::shared_ptr<Workspace> m_workspace;
    QByteArray m_displayName;
    std::mutex m_displayMutex;
    Display* m_display = nullptr;
};

} // namespace lumavert
