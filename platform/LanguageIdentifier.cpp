#include "platform/LanguageIdentifier.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoLanguages final : public LanguageIdentifier
{
public:
    std::vector<Hypothesis> hypotheses(const QString&, int) const override { return {}; }
};

SeamRegistry<LanguageIdentifier>& registry()
{
    static SeamRegistry<LanguageIdentifier> registry(
        "LanguageIdentifier", std::make_shared<NoLanguages>());
    return registry;
}

} // namespace

std::shared_ptr<LanguageIdentifier> LanguageIdentifier::current()
{
    return registry().current();
}

void LanguageIdentifier::install(std::shared_ptr<LanguageIdentifier> identifier)
{
    registry().install(std::move(identifier));
}

} // namespace lumavert
