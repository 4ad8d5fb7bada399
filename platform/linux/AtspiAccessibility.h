#pragma once

#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QMutex>
#include <QStringList>

#include <optional>

namespace lumavert {

// Accessibility over the AT-SPI bus, spoken through QtDBus so that every call has its own
// time-out and calls may run on several threads at once. AT-SPI counts text in code points; this
// backend converts to and from UTF-16.
class AtspiAccessibility final : public Accessibility
{
public:
    // Finds the AT-SPI bus through the session bus (org.a11y.Bus).
    AtspiAccessibility();
    // Talks to the given AT-SPI bus address.
    explicit AtspiAccessibility(const QString& busAddress);
    ~AtspiAccessibility() override;

    bool isConnected() const;

    std::optional<Element> focusedElement(Timeout timeout) override;
    std::optional<qint32> processID(const Element& element, Timeout timeout) override;
    std::optional<QString> role(const Element& element, Timeout timeout) override;
    std::optional<QString> subrole(const Element& element, Timeout timeout) override;
    std::optional<bool> isEditable(const Element& element, Timeout timeout) override;
    std::optional<QString> value(const Element& element, Timeout timeout) override;
    std::optional<Range> selectedRange(const Element& element, Timeout timeout) override;
    bool canSetSelectedText(const Element& element, Timeout timeout) override;
    bool setSelectedText(const Element& element, const QString& text, Timeout timeout) override;

    // The AT-SPI role name ("entry", "password text", …).
    std::optional<QString> roleName(const Element& element, Timeout timeout);
    std::optional<QStringList> interfaces(const Element& element, Timeout timeout);
    // The state bits of the element, as AT-SPI numbers them.
    std::optional<quint64> states(const Element& element, Timeout timeout);

    // Offsets between UTF-16 units and code points of `text`.
    static int codePointsToUtf16(const QString& text, int codePoints);
    static int utf16ToCodePoints(const QString& text, int units);

private:
    struct Selection
    {
        // In code points.
        int start = 0;
        int end = 0;
    };
    std::optional<QList<QVariant>> call(const Element& element, const QString& interface,
        const QString& method, const QList<QVariant>& arguments, Timeout timeout);
    std::optional<QVariant> property(
        const Element& element, const QString& interface, const QString& name, Timeout timeout);
    std::optional<QList<Element>> children(const Element& element, Timeout timeout);
    std::optional<Selection> selection(const Element& element, Timeout timeout);

    QString m_connectionName;
    QDBusConnection m_bus;
};

} // namespace lumavert
