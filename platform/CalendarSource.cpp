#include "platform/CalendarSource.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoCalendar final : public CalendarSource
{
public:
    Access access() override { return Access::unavailable; }
    QCoro::Task<bool> requestAccess() override { co_return false; }
    std::vector<CalendarEvent> events(const QDateTime&, const QDateTime&) override { return {}; }
};

SeamRegistry<CalendarSource>& registry()
{
    static SeamRegistry<CalendarSource> registry("CalendarSource", std::make_shared<NoCalendar>());
    return registry;
}

} // namespace

std::shared_ptr<CalendarSource> CalendarSource::current()
{
    return registry().current();
}

void CalendarSource::install(std::shared_ptr<CalendarSource> source)
{
    registry().install(std::move(source));
}

} // namespace lumavert
