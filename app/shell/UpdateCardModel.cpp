#include "app/shell/UpdateCardModel.h"

#include "core/foundation/ReleaseNotes.h"

namespace lumavert {

UpdateCardModel::UpdateCardModel(QObject* parent)
    : QObject(parent)
{
}

QString UpdateCardModel::cardTitle(const Content& content)
{
    const QString format = content.kind == Kind::ready
        ? QStringLiteral("Lumavert %1 (build %2) is ready")
        : QStringLiteral("Updated to Lumavert %1 (build %2)");
    return format.arg(content.update.version, content.update.build);
}

void UpdateCardModel::setContent(const std::optional<Content>& content)
{
    if (content == m_content)
        return;
    m_content = content;
    emit contentChanged();
}

QString UpdateCardModel::summary() const
{
    if (!m_content || !m_content->update.notes)
        return {};
    return ReleaseNotes::summary(*m_content->update.notes).value_or(QString());
}

void UpdateCardModel::whatsNew()
{
    if (m_content)
        emit whatsNewRequested();
}

void UpdateCardModel::install()
{
    if (ready())
        emit installRequested();
}

void UpdateCardModel::dismiss()
{
    if (m_content)
        emit dismissRequested();
}

} // namespace lumavert
