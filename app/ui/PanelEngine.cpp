#include "app/ui/PanelEngine.h"

#include "app/ui/UiModule.h"

#include <QQmlEngine>

namespace lumavert {

PanelEngine::PanelEngine() = default;

PanelEngine::~PanelEngine() = default;

QQmlEngine& PanelEngine::engine()
{
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        UiModule::prepare(*m_engine);
    }
    return *m_engine;
}

} // namespace lumavert
