#include "platform/LoginItem.h"

#include <QLoggingCategory>

#include <mutex>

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

std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<LoginItem>& installed()
{
    static std::shared_ptr<LoginItem> item;
    return item;
}

} // namespace

std::shared_ptr<LoginItem> LoginItem::current()
{
    std::lock_guard lock(installMutex());
    if (!installed())
        installed() = std::make_shared<NullLoginItem>();
    return installed();
}

void LoginItem::install(std::shared_ptr<LoginItem> item)
{
    std::lock_guard lock(installMutex());
    installed() = std::move(item);
}

} // namespace lumavert
