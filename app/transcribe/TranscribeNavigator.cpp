#include "app/transcribe/TranscribeNavigator.h"

namespace lumavert {

TranscribeNavigator::TranscribeNavigator(QObject* parent)
    : QObject(parent)
{
}

void TranscribeNavigator::setPendingOpen(const std::optional<QUuid>& id)
{
    if (id == m_pendingOpen)
        return;
    m_pendingOpen = id;
    emit pendingOpenChanged();
}

void TranscribeNavigator::open(const std::optional<QUuid>& id)
{
    if (id && !id->isNull()) {
        // The same id asked for twice still reaches a page that took the first.
        m_pendingOpen = id;
        emit pendingOpenChanged();
    } else {
        ++m_showList;
        emit showListChanged();
    }
    emit windowRequested();
}

void TranscribeNavigator::openText(const QString& id)
{
    const QUuid parsed = QUuid::fromString(id);
    open(parsed.isNull() ? std::nullopt : std::optional(parsed));
}

} // namespace lumavert
