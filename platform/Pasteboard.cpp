#include "platform/Pasteboard.h"

#include "platform/fake/FakePasteboard.h"

#include <mutex>

namespace lumavert {
namespace {

std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Pasteboard>& installed()
{
    static std::shared_ptr<Pasteboard> pasteboard;
    return pasteboard;
}

} // namespace

std::shared_ptr<Pasteboard> Pasteboard::current()
{
    std::lock_guard lock(installMutex());
    if (!installed())
        installed() = std::make_shared<FakePasteboard>();
    return installed();
}

void Pasteboard::install(std::shared_ptr<Pasteboard> pasteboard)
{
    std::lock_guard lock(installMutex());
    installed() = std::move(pasteboard);
}

} // namespace lumavert
