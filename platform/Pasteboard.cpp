#include "platform/Pasteboard.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

// A clipboard that holds nothing and keeps nothing.
class NoPasteboard final : public Pasteboard
{
public:
    qint64 changeCount() override { return 0; }
    std::vector<Item> items() override { return {}; }
    void clearContents() override { }
    void writeItems(const std::vector<Item>&) override { }
    void writePromised(const Item&, Provider) override { }
};

SeamRegistry<Pasteboard>& registry()
{
    static SeamRegistry<Pasteboard> registry("Pasteboard", std::make_shared<NoPasteboard>());
    return registry;
}

} // namespace

std::vector<QStringList> Pasteboard::typesOf(const std::vector<Item>& items)
{
    std::vector<QStringList> types;
    for (const Item& item : items) {
        QStringList names;
        for (const auto& entry : item)
            names << entry.first;
        types.push_back(std::move(names));
    }
    return types;
}

std::vector<QStringList> Pasteboard::itemTypes()
{
    return typesOf(items());
}

std::optional<QByteArray> Pasteboard::data(const QString& type)
{
    const auto all = items();
    if (all.empty())
        return std::nullopt;
    std::optional<QByteArray> found;
    for (const auto& [name, bytes] : all.front()) {
        if (name == type)
            found = bytes;
    }
    return found;
}

std::shared_ptr<Pasteboard> Pasteboard::current()
{
    return registry().current();
}

void Pasteboard::install(std::shared_ptr<Pasteboard> pasteboard)
{
    registry().install(std::move(pasteboard));
}

} // namespace lumavert
