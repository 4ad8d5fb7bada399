#include "platform/SecureEventInput.h"

#include <mutex>

namespace lumavert {
namespace {

class NoSecureInput final : public SecureEventInput
{
public:
    bool isEnabled() override { return false; }
    std::optional<std::vector<qint64>> consoleUserHolders() override { return std::nullopt; }
    QByteArray processName(qint32) override { return {}; }
};

std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<SecureEventInput>& installed()
{
    static std::shared_ptr<SecureEventInput> input;
    return input;
}

} // namespace

std::shared_ptr<SecureEventInput> SecureEventInput::current()
{
    std::lock_guard lock(installMutex());
    if (!installed())
        installed() = std::make_shared<NoSecureInput>();
    return installed();
}

void SecureEventInput::install(std::shared_ptr<SecureEventInput> input)
{
    std::lock_guard lock(installMutex());
    installed() = std::move(input);
}

} // namespace lumavert
