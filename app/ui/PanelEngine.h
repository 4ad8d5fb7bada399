#pragma once

#include <memory>

class QQmlEngine;

namespace lumavert {

// One QML engine for the small panels that come and go: the types they have in common (Qt
// Quick, the design system) load once in it, so a panel's first show loads only its own. Made on
// first use; it must outlive every view made in it.
class PanelEngine final
{
public:
    PanelEngine();
    ~PanelEngine();
    PanelEngine(const PanelEngine&) = delete;
    PanelEngine& operator=(const PanelEngine&) = delete;

    // With the design system importable.
    QQmlEngine& engine();
    bool made() const { return m_engine != nullptr; }

private:
    std::unique_ptr<QQmlEngine> m_engine;
};

} // namespace lumavert
