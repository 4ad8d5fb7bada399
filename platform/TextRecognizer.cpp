#include "platform/TextRecognizer.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoText final : public TextRecognizer
{
public:
    QList<Line> lines(const QImage&, bool, const Watch&) const override { return {}; }
};

SeamRegistry<TextRecognizer>& registry()
{
    static SeamRegistry<TextRecognizer> registry("TextRecognizer", std::make_shared<NoText>());
    return registry;
}

} // namespace

std::shared_ptr<TextRecognizer> TextRecognizer::current()
{
    return registry().current();
}

void TextRecognizer::install(std::shared_ptr<TextRecognizer> recognizer)
{
    registry().install(std::move(recognizer));
}

} // namespace lumavert
