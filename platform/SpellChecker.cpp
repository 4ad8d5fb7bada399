#include "platform/SpellChecker.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoSpellChecker final : public SpellChecker
{
public:
    QStringList availableLanguages() override { return {}; }
    bool isCorrect(const QString&, const QString&) override { return false; }
};

SeamRegistry<SpellChecker>& registry()
{
    static SeamRegistry<SpellChecker> registry("SpellChecker", std::make_shared<NoSpellChecker>());
    return registry;
}

} // namespace

std::shared_ptr<SpellChecker> SpellChecker::current()
{
    return registry().current();
}

void SpellChecker::install(std::shared_ptr<SpellChecker> checker)
{
    registry().install(std::move(checker));
}

} // namespace lumavert
