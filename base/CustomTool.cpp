#include "base/CustomTool.h"

#include <QJsonArray>

namespace lumavert {

const QStringList& CustomTool::symbols()
{
    static const QStringList names { "sparkles", "envelope", "list.bullet.rectangle", "doc.text",
        "person.2", "megaphone", "checklist", "text.quote", "briefcase", "heart" };
    return names;
}

QString CustomTool::promptInstruction() const
{
    if (examples.isEmpty())
        return instruction;
    QStringList blocks;
    for (const QString& example : examples)
        blocks.append(QStringLiteral("---\n") + example);
    return instruction
        + QStringLiteral("\n\nMake the result look like these examples (format, length, tone), "
                         "with the facts from the text:\n")
        + blocks.join(QLatin1Char('\n')) + QStringLiteral("\n---");
}

std::optional<CustomTool> CustomTool::cleaned() const
{
    CustomTool tool = *this;
    tool.name = name.trimmed();
    tool.instruction = instruction.trimmed();
    if (tool.name.isEmpty() || tool.instruction.isEmpty())
        return std::nullopt;
    tool.examples.clear();
    for (const QString& example : examples) {
        const QString trimmed = example.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (tool.examples.size() == maxExamples)
            break;
        tool.examples.append(trimmed);
    }
    return tool;
}

std::optional<QUuid> CustomTool::parseId(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex
            = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QString CustomTool::idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject CustomTool::toJson() const
{
    return {
        { QStringLiteral("id"), idText(id) },
        { QStringLiteral("name"), name },
        { QStringLiteral("instruction"), instruction },
        { QStringLiteral("examples"), QJsonArray::fromStringList(examples) },
        { QStringLiteral("symbol"), symbol },
    };
}

std::optional<CustomTool> CustomTool::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue instruction = object.value(QStringLiteral("instruction"));
    const QJsonValue examples = object.value(QStringLiteral("examples"));
    const QJsonValue symbol = object.value(QStringLiteral("symbol"));
    if (!id.isString() || !name.isString() || !instruction.isString() || !examples.isArray()
        || !symbol.isString())
        return std::nullopt;
    const std::optional<QUuid> uuid = parseId(id.toString());
    if (!uuid)
        return std::nullopt;
    CustomTool tool { *uuid, name.toString(), instruction.toString(), {}, symbol.toString() };
    for (const QJsonValue& example : examples.toArray()) {
        if (!example.isString())
            return std::nullopt;
        tool.examples.append(example.toString());
    }
    return tool;
}

} // namespace lumavert
