#include "core/writing/CustomToolStore.h"

#include "base/Log.h"
#include "core/foundation/DefaultsQuarantine.h"
#include "core/foundation/NotificationCenter.h"
#include "core/writing/WritingToolsKeys.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace lumavert {
namespace {

std::optional<QList<CustomTool>> decode(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<CustomTool> tools;
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject())
            return std::nullopt;
        auto tool = CustomTool::fromJson(element.toObject());
        if (!tool)
            return std::nullopt;
        tools.append(*tool);
    }
    return tools;
}

} // namespace

std::shared_ptr<UserDefaults> CustomToolStore::defaults() const
{
    if (suiteName)
        if (auto suite = UserDefaults::suite(*suiteName))
            return suite;
    return UserDefaults::standard();
}

QList<CustomTool> CustomToolStore::load() const
{
    const auto data = defaults()->data(WritingToolsKeys::customWritingTools);
    if (!data)
        return {};
    return decode(*data).value_or(QList<CustomTool> {});
}

std::optional<CustomTool> CustomToolStore::tool(const QUuid& id) const
{
    for (const CustomTool& stored : load())
        if (stored.id == id)
            return stored;
    return std::nullopt;
}

bool CustomToolStore::save(const CustomTool& tool) const
{
    const auto cleaned = tool.cleaned();
    if (!cleaned)
        return false;
    QList<CustomTool> tools = load();
    for (CustomTool& stored : tools) {
        if (stored.id == cleaned->id) {
            stored = *cleaned;
            write(tools);
            return true;
        }
    }
    if (tools.size() >= maxTools)
        return false;
    tools.append(*cleaned);
    write(tools);
    return true;
}

void CustomToolStore::remove(const QUuid& id) const
{
    QList<CustomTool> tools = load();
    tools.removeIf([&](const CustomTool& stored) { return stored.id == id; });
    write(tools);
}

void CustomToolStore::write(const QList<CustomTool>& tools) const
{
    const std::shared_ptr<UserDefaults> store = defaults();
    // A stored list that no longer reads is kept aside rather than lost under the new one.
    const auto stored = store->object(WritingToolsKeys::customWritingTools);
    if (stored && stored->isValid()) {
        const bool readable = stored->typeId() == QMetaType::QByteArray
            && decode(stored->toByteArray()).has_value();
        if (!readable) {
            const QString aside = DefaultsQuarantine::keepAside(
                *store, WritingToolsKeys::customWritingTools, *stored);
            qCWarning(Log::session()).noquote()
                << "Stored custom tools could not be decoded; kept their raw value under" << aside;
        }
    }

    QJsonArray array;
    for (const CustomTool& tool : tools)
        array.append(tool.toJson());
    store->set(
        WritingToolsKeys::customWritingTools, QJsonDocument(array).toJson(QJsonDocument::Compact));
    if (!suiteName)
        NotificationCenter::defaultCenter().post(lumavertCustomToolsChanged);
}

} // namespace lumavert
