#include "app/writing/lens/LensEntry.h"

#include "app/writing/WritingToolsController.h"
#include "app/writing/lens/TextLens.h"

#include <QPointer>

namespace lumavert::LensEntry {
namespace {

QCoro::Task<void> readIntoPanel(QPointer<WritingToolsController> tools)
{
    const auto box = co_await TextLens::pickBox();
    if (!box || !tools)
        co_return;
    const auto reading = co_await TextLens::read(*box);
    if (!tools)
        co_return;
    if (!reading) {
        if (const auto notice = TextLens::notice(reading.error()))
            tools->showNotice(*notice);
        co_return;
    }
    tools->present(CapturedSelection::lens(reading->text, QRectF(reading->rect)));
    if (auto* model = tools->model())
        model->setLensImage(reading->image);
}

} // namespace

void install(WritingToolsController& tools)
{
    QPointer<WritingToolsController> target(&tools);
    QObject::connect(&tools, &WritingToolsController::screenTextReadRequested, &tools, [target] {
        // A second press while the overlays are up, or while a box is read, is not a second
        // run.
        if (!target || TextLens::isPicking() || TextLens::isReading())
            return;
        readIntoPanel(target);
    });
}

} // namespace lumavert::LensEntry
