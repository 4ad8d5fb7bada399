#include "app/ui/AppearanceRowsMarker.h"

#include <QJSEngine>

namespace lumavert {

AppearanceRowsMarker& AppearanceRowsMarker::shared()
{
    static AppearanceRowsMarker* marker = new AppearanceRowsMarker(Token {});
    return *marker;
}

AppearanceRowsMarker* AppearanceRowsMarker::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void AppearanceRowsMarker::markPending()
{
    if (m_pending)
        return;
    m_pending = true;
    emit themeChangePendingChanged();
}

bool AppearanceRowsMarker::takePending()
{
    const bool was = m_pending;
    if (was) {
        m_pending = false;
        emit themeChangePendingChanged();
    }
    return was;
}

} // namespace lumavert
