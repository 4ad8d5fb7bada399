#include "app/shell/WhatsNewModel.h"

#include "core/foundation/ReleaseNotes.h"

#include <QVariantMap>

namespace lumavert {

namespace {

QString kindName(ReleaseNotes::Block::Kind kind)
{
    switch (kind) {
    case ReleaseNotes::Block::Kind::heading:
        return QStringLiteral("heading");
    case ReleaseNotes::Block::Kind::paragraph:
        return QStringLiteral("paragraph");
    case ReleaseNotes::Block::Kind::bullet:
        return QStringLiteral("bullet");
    }
    return {};
}

} // namespace

WhatsNewModel::WhatsNewModel(QObject* parent)
    : QObject(parent)
{
}

QString WhatsNewModel::windowTitle(const UpdateInfo& update)
{
    return QStringLiteral("What's new in Lumavert %1 (build %2)").arg(update.version, update.build);
}

void WhatsNewModel::setContent(const UpdateInfo& update, bool installable)
{
    m_update = update;
    m_installable = installable;
    m_blocks.clear();
    for (const auto& block : ReleaseNotes::blocks(update.notes.value_or(QString())))
        m_blocks.append(QVariantMap {
            { QStringLiteral("kind"), kindName(block.kind) },
            { QStringLiteral("text"), block.text },
        });
    emit contentChanged();
}

void WhatsNewModel::close()
{
    emit closeRequested();
}

void WhatsNewModel::install()
{
    if (!m_installable)
        return;
    close();
    emit installRequested();
}

} // namespace lumavert
