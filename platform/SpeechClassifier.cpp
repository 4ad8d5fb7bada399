#include "platform/SpeechClassifier.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoClassifier final : public SpeechClassifier
{
public:
    std::optional<std::vector<std::optional<double>>> speechWindows(
        std::span<const qint16>) const override
    {
        return std::nullopt;
    }
};

SeamRegistry<SpeechClassifier>& registry()
{
    static SeamRegistry<SpeechClassifier> registry(
        "SpeechClassifier", std::make_shared<NoClassifier>());
    return registry;
}

} // namespace

std::shared_ptr<SpeechClassifier> SpeechClassifier::current()
{
    return registry().current();
}

void SpeechClassifier::install(std::shared_ptr<SpeechClassifier> classifier)
{
    registry().install(std::move(classifier));
}

} // namespace lumavert
