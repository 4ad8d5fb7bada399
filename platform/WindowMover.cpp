#include "platform/WindowMover.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoMover final : public WindowMover
{
public:
    std::optional<QRect> frameOf(qint32) override { return std::nullopt; }
    Outcome place(qint32, const QRect&) override { return Outcome::unsupported; }
};

SeamRegistry<WindowMover>& registry()
{
    static SeamRegistry<WindowMover> registry("WindowMover", std::make_shared<NoMover>());
    return registry;
}

} // namespace

QString WindowMover::unsupportedSentence()
{
    return QStringLiteral("This desktop doesn't let Lumavert move the call window.");
}

std::shared_ptr<WindowMover> WindowMover::current()
{
    return registry().current();
}

void WindowMover::install(std::shared_ptr<WindowMover> mover)
{
    registry().install(std::move(mover));
}

} // namespace lumavert
