#include "platform/LanguageIdentifier.h"

#include <mutex>

namespace lumavert {
namespace {

class NoLanguages final : public LanguageIdentifier
{
public:
    std::vector<Hypothesis> hypotheses(const QString&, int) const override { return {}; }
};

std::mutex& identifierMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<LanguageIdentifier>& installedIdentifier()
{
    static std::shared_ptr<LanguageIdentifier> identifier;
    return identifier;
}

} // namespace

std::shared_ptr<LanguageIdentifier> LanguageIdentifier::current()
{
    std::lock_guard lock(identifierMutex());
    if (!installedIdentifier())
        installedIdentifier() = std::make_shared<NoLanguages>();
    return installedIdentifier();
}

void LanguageIdentifier::install(std::shared_ptr<LanguageIdentifier> identifier)
{
    std::lock_guard lock(identifierMutex());
    installedIdentifier() = std::move(identifier);
}

} // namespace lumavert
