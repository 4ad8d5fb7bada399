#include "platform/OnDeviceRecognizer.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoRecognizer final : public OnDeviceRecognizer
{
public:
    QStringList supportedLocales() override { return {}; }
    std::optional<QString> supportedLocale(const QString&) override { return std::nullopt; }
    tl::expected<QStringList, QString> recognize(
        const QString&, std::span<const qint16>, const CancelToken&) override
    {
        return tl::unexpected(QStringLiteral("no on-device recognizer"));
    }
};

SeamRegistry<OnDeviceRecognizer>& registry()
{
    static SeamRegistry<OnDeviceRecognizer> registry(
        "OnDeviceRecognizer", std::make_shared<NoRecognizer>());
    return registry;
}

} // namespace

std::shared_ptr<OnDeviceRecognizer> OnDeviceRecognizer::current()
{
    return registry().current();
}

void OnDeviceRecognizer::install(std::shared_ptr<OnDeviceRecognizer> recognizer)
{
    registry().install(std::move(recognizer));
}

} // namespace lumavert
