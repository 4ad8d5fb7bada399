#include "platform/LoginItem.h"

#include "platform/SeamRegistry.h"

#include <QLoggingCategory>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(loginItemLog, "ai.lumavert.mac.permissions")

class NullLoginItem final : public LoginItem
{
public:
    Status status() override { return Status::notRegistered; }
    tl::expected<void, QString> registerItem() override
    {
        qCWarning(loginItemLog) << "login item used before a backend was installed";
        return tl::make_unexpected(QStringLiteral("no login item backend"));
    }
    tl::expected<void, QString> unregisterItem() override { return {}; }
};

SeamRegistry<LoginItem>& registry()
{
    static SeamRegistry<LoginItem> registry("LoginItem", std::make_shared<NullLoginItem>());
    return registry;
}

} // namespace

std::shared_ptr<LoginItem> LoginItem::current()
{
    return registry().current();
}

void LoginItem::install(std::shared_ptr<LoginItem> item)
{
    registry().install(std::move(item));
}

} // namespace lumavert
