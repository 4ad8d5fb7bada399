#include "platform/Accessibility.h"

#include <mutex>

namespace lumavert {
namespace {

class NoAccessibility final : public Accessibility
{
public:
    std::optional<Element> focusedElement(Timeout) override { return std::nullopt; }
    std::optional<qint32> processID(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Role> role(const Element&, Timeout) override { return std::nullopt; }
    std::optional<bool> isEditable(const Element&, Timeout) override { return std::nullopt; }
    std::optional<QString> value(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Range> selectedRange(const Element&, Timeout) override { return std::nullopt; }
    bool canSetSelectedText(const Element&, Timeout) override { return false; }
    bool setSelectedText(const Element&, const QString&, Timeout) override { return false; }
};

std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Accessibility>& installed()
{
    static std::shared_ptr<Accessibility> accessibility;
    return accessibility;
}

} // namespace

std::shared_ptr<Accessibility> Accessibility::current()
{
    std::lock_guard lock(installMutex());
    if (!installed())
        installed() = std::make_shared<NoAccessibility>();
    return installed();
}

void Accessibility::install(std::shared_ptr<Accessibility> accessibility)
{
    std::lock_guard lock(installMutex());
    installed() = std::move(accessibility);
}

} // namespace lumavert
