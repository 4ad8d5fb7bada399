#include "platform/DefaultAppRegistry.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NullDefaultAppRegistry final : public DefaultAppRegistry
{
public:
    std::optional<QString> voiceNoteType(const QString&) override { return std::nullopt; }
    bool knowsType(const QString&) override { return false; }
    std::optional<QString> defaultApplication(const QString&) override { return std::nullopt; }
    QCoro::Task<tl::expected<void, QString>> setDefaultApplication(QString, QString) override
    {
        co_return tl::make_unexpected(QStringLiteral("no default application backend"));
    }
    std::optional<QString> applicationName(const QString&) override { return std::nullopt; }
    bool canBecomeDefault() override { return false; }
};

SeamRegistry<DefaultAppRegistry>& registry()
{
    static SeamRegistry<DefaultAppRegistry> registry(
        "DefaultAppRegistry", std::make_shared<NullDefaultAppRegistry>());
    return registry;
}

} // namespace

std::shared_ptr<DefaultAppRegistry> DefaultAppRegistry::current()
{
    return registry().current();
}

void DefaultAppRegistry::install(std::shared_ptr<DefaultAppRegistry> registry_)
{
    registry().install(std::move(registry_));
}

} // namespace lumavert
