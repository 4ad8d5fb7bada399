#include "platform/ContactsSource.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoContacts final : public ContactsSource
{
public:
    QCoro::Task<tl::expected<ContactCard, Failure>> ownCard() override
    {
        co_return tl::unexpected(Failure::unavailable);
    }
};

SeamRegistry<ContactsSource>& registry()
{
    static SeamRegistry<ContactsSource> registry("ContactsSource", std::make_shared<NoContacts>());
    return registry;
}

} // namespace

std::shared_ptr<ContactsSource> ContactsSource::current()
{
    return registry().current();
}

void ContactsSource::install(std::shared_ptr<ContactsSource> source)
{
    registry().install(std::move(source));
}

} // namespace lumavert
