#include "platform/AccessibilityReader.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class EmptyAccessibilityReader final : public AccessibilityReader
{
public:
    std::optional<Element> application(qint32, Timeout) override { return std::nullopt; }
    std::optional<QList<Element>> windows(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Element> focusedWindow(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Element> focusedElement(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Accessibility::Role> role(const Element&, Timeout) override
    {
        return std::nullopt;
    }
    std::optional<QString> name(const Element&, Timeout) override { return std::nullopt; }
    std::optional<QString> description(const Element&, Timeout) override { return std::nullopt; }
    std::optional<QRectF> frame(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Element> parent(const Element&, Timeout) override { return std::nullopt; }
    std::optional<QList<Element>> children(const Element&, Timeout) override
    {
        return std::nullopt;
    }
    std::optional<int> characterCount(const Element&, Timeout) override { return std::nullopt; }
    std::optional<QString> text(const Element&, int, int, Timeout) override { return std::nullopt; }
    std::optional<Selection> selection(const Element&, Timeout) override { return std::nullopt; }
    std::optional<QHash<QString, QString>> objectAttributes(const Element&, Timeout) override
    {
        return std::nullopt;
    }
    std::optional<QString> accessibleId(const Element&, Timeout) override { return std::nullopt; }
    std::optional<QString> documentLocation(const Element&, Timeout) override
    {
        return std::nullopt;
    }
    std::optional<QString> linkTarget(const Element&, Timeout) override { return std::nullopt; }
    std::unique_ptr<TextWatch> watchText(const Element&) override { return nullptr; }
};

SeamRegistry<AccessibilityReader>& registry()
{
    static SeamRegistry<AccessibilityReader> registry(
        "AccessibilityReader", std::make_shared<EmptyAccessibilityReader>());
    return registry;
}

} // namespace

std::shared_ptr<AccessibilityReader> AccessibilityReader::current()
{
    return registry().current();
}

void AccessibilityReader::install(std::shared_ptr<AccessibilityReader> reader)
{
    registry().install(std::move(reader));
}

} // namespace lumavert
