#include "platform/MediaSandbox.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoDecoder final : public MediaSandbox
{
public:
    std::optional<QString> decoderPath() override { return std::nullopt; }
    MediaCommand launchCommand(const QString& decoder, const QStringList& arguments) override
    {
        return { decoder, arguments };
    }
    std::unique_ptr<MediaProcess> start(const MediaCommand&, int, MediaOutput) override
    {
        return nullptr;
    }
    std::unique_ptr<MediaProcess> startEncoder(const MediaCommand&, int) override
    {
        return nullptr;
    }
};

SeamRegistry<MediaSandbox>& registry()
{
    static SeamRegistry<MediaSandbox> registry("MediaSandbox", std::make_shared<NoDecoder>());
    return registry;
}

} // namespace

void MediaErrorTail::append(const char* bytes, qsizetype size)
{
    if (size >= limit) {
        m_data = QByteArray(bytes + size - limit, limit);
        return;
    }
    m_data.append(bytes, size);
    if (m_data.size() > limit)
        m_data.remove(0, m_data.size() - limit);
}

std::shared_ptr<MediaSandbox> MediaSandbox::current()
{
    return registry().current();
}

void MediaSandbox::install(std::shared_ptr<MediaSandbox> sandbox)
{
    registry().install(std::move(sandbox));
}

} // namespace lumavert
