#include "platform/Accessibility.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoAccessibility final : public Accessibility
{
public:
    std::optional<Element> focusedElement(Timeout) override { return std::nullopt; }
    std::optional<qint32> processID(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Role> role(const Element&, Timeout) override { return std::nullopt; }
    std::optional<bool> isEditable(const Element&, Timeout) override { return std::nullopt; }
    std::optional<QString> value(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Range> selectedRange(const Element&, Timeout) override { return std::nullopt; }
    bool canSetSelectedText(const Element&, Timeout) override { return false; }
    bool setSelectedText(const Element&, const QString&, Timeout) override { return false; }
};

SeamRegistry<Accessibility>& registry()
{
    static SeamRegistry<Accessibility> registry(
        "Accessibility", std::make_shared<NoAccessibility>());
    return registry;
}

} // namespace

std::shared_ptr<Accessibility> Accessibility::current()
{
    return registry().current();
}

void Accessibility::install(std::shared_ptr<Accessibility> accessibility)
{
    registry().install(std::move(accessibility));
}

namespace {

std::function<bool()>& busProbe()
{
    static std::function<bool()> probe;
    return probe;
}

} // namespace

bool Accessibility::busAnswers()
{
    const auto& probe = busProbe();
    return probe && probe();
}

void Accessibility::installBusProbe(std::function<bool()> probe)
{
    busProbe() = std::move(probe);
}

std::optional<Accessibility::FocusedText> Accessibility::focusedText(Timeout timeout)
{
    const auto element = focusedElement(timeout);
    if (!element)
        return std::nullopt;
    FocusedText read;
    read.element = *element;
    read.pid = processID(*element, timeout);
    read.role = role(*element, timeout);
    if (read.role == Role::passwordText)
        return read;
    read.value = value(*element, timeout);
    read.selection = selectedRange(*element, timeout);
    read.settable = canSetSelectedText(*element, timeout);
    return read;
}

bool Accessibility::replaceSelection(
    const FocusedText& read, const QString& text, std::optional<QString>& after, Timeout timeout)
{
    if (!setSelectedText(read.element, text, timeout))
        return false;
    after = value(read.element, timeout);
    return true;
}

Accessibility::TextChangeWatch Accessibility::watchTextChanges(
    const Element&, std::function<void()>)
{
    return nullptr;
}

// Refused by every backend that cannot act.
bool Accessibility::press(const Element&, Timeout)
{
    return false;
}

bool Accessibility::selectChild(const Element&, int, Timeout)
{
    return false;
}

bool Accessibility::setText(const Element&, const QString&, Timeout)
{
    return false;
}

bool Accessibility::insertAt(const Element&, int, const QString&, Timeout)
{
    return false;
}

bool Accessibility::typeText(const QString&, Timeout)
{
    return false;
}

bool Accessibility::pressReturn(bool, Timeout)
{
    return false;
}

} // namespace lumavert
