#include "platform/WindowTree.h"

#include <mutex>

namespace lumavert {
namespace {

class EmptyWindowTree final : public WindowTree
{
public:
    std::optional<Element> application(qint32, Timeout) override { return std::nullopt; }
    std::optional<Element> focusedWindow(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Element> focusedElement(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Element> parent(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Attributes> attributes(const Element&, Timeout) override { return std::nullopt; }
};

std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<WindowTree>& installed()
{
    static std::shared_ptr<WindowTree> tree;
    return tree;
}

} // namespace

std::shared_ptr<WindowTree> WindowTree::current()
{
    std::lock_guard lock(installMutex());
    if (!installed())
        installed() = std::make_shared<EmptyWindowTree>();
    return installed();
}

void WindowTree::install(std::shared_ptr<WindowTree> tree)
{
    std::lock_guard lock(installMutex());
    installed() = std::move(tree);
}

} // namespace lumavert
