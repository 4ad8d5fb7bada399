#include "platform/TextSelection.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoTextSelection final : public TextSelection
{
public:
    bool select(const Element&, Range, Timeout) override { return false; }
    bool focus(const Element&, Timeout) override { return false; }
    std::optional<QRectF> bounds(const Element&, Range, Timeout) override { return std::nullopt; }
    std::optional<QString> text(const Element&, Range, Timeout) override { return std::nullopt; }
    std::optional<Range> lineAt(const Element&, int, Timeout) override { return std::nullopt; }
    std::optional<Primary> primary(Timeout) override { return std::nullopt; }
    bool activate(qint32) override { return false; }
    std::optional<QPointF> pointer() override { return std::nullopt; }
    std::optional<Element> elementAt(QPointF, Timeout) override { return std::nullopt; }
    std::optional<int> indexAt(const Element&, QPointF, Timeout) override { return std::nullopt; }
};

SeamRegistry<TextSelection>& registry()
{
    static SeamRegistry<TextSelection> registry(
        "TextSelection", std::make_shared<NoTextSelection>());
    return registry;
}

} // namespace

std::shared_ptr<TextSelection> TextSelection::current()
{
    return registry().current();
}

void TextSelection::install(std::shared_ptr<TextSelection> selection)
{
    registry().install(std::move(selection));
}

} // namespace lumavert
