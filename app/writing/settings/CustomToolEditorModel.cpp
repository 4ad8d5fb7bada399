#include "app/writing/settings/CustomToolEditorModel.h"

#include "core/writing/CustomToolStore.h"

namespace lumavert {

QString CustomToolEditorModel::tooManyMessage()
{
    return QStringLiteral("You have %1 tools already. Delete one to add another.")
        .arg(CustomToolStore::maxTools);
}

CustomToolEditorModel::CustomToolEditorModel(CustomTool tool, bool isNew, QObject* parent)
    : QObject(parent)
    , m_tool(std::move(tool))
    , m_isNew(isNew)
{
}

void CustomToolEditorModel::setName(const QString& name)
{
    if (m_tool.name == name)
        return;
    m_tool.name = name;
    emit changed();
}

void CustomToolEditorModel::setInstruction(const QString& instruction)
{
    if (m_tool.instruction == instruction)
        return;
    m_tool.instruction = instruction;
    emit changed();
}

void CustomToolEditorModel::setSymbol(const QString& symbol)
{
    if (m_tool.symbol == symbol)
        return;
    m_tool.symbol = symbol;
    emit changed();
}

void CustomToolEditorModel::setExample(int index, const QString& text)
{
    if (index < 0 || index >= m_tool.examples.size() || m_tool.examples[index] == text)
        return;
    m_tool.examples[index] = text;
    emit changed();
}

void CustomToolEditorModel::addExample()
{
    if (!canAddExample())
        return;
    m_tool.examples.append(QString());
    emit exampleCountChanged();
    emit changed();
}

void CustomToolEditorModel::removeExample(int index)
{
    if (index < 0 || index >= m_tool.examples.size())
        return;
    m_tool.examples.removeAt(index);
    emit exampleCountChanged();
    emit changed();
}

bool CustomToolEditorModel::confirm()
{
    if (CustomToolStore {}.save(m_tool)) {
        emit finished();
        return true;
    }
    // Told from what was typed, not from the cleaned copy.
    const bool blank = m_tool.name.trimmed().isEmpty() || m_tool.instruction.trimmed().isEmpty();
    m_problem = blank ? blankMessage : tooManyMessage();
    emit changed();
    return false;
}

void CustomToolEditorModel::remove()
{
    if (m_isNew)
        return;
    CustomToolStore {}.remove(m_tool.id);
    emit finished();
}

void CustomToolEditorModel::cancel()
{
    emit finished();
}

} // namespace lumavert
