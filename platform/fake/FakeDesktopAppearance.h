#pragma once

#include "platform/DesktopAppearance.h"

namespace lumavert {

class FakeDesktopAppearance final : public DesktopAppearance
{
    Q_OBJECT
public:
    AppearanceFacts facts() const override { return m_facts; }

    // Announces the change, as the desktop does, even when nothing differs.
    void setFacts(const AppearanceFacts& facts)
    {
        m_facts = facts;
        emit changed();
    }

private:
    AppearanceFacts m_facts;
};

} // namespace lumavert
