#pragma once

#include "core/dictation/DictationContextSource.h"
#include "platform/Accessibility.h"
#include "platform/Workspace.h"

#include <memory>

namespace lumavert {

// Describes the target of a dictation: the application that really holds the keyboard focus,
// its tone category and style, and the writing settings in force. Main thread.
class FocusedContext final : public DictationContextSource
{
public:
    FocusedContext(std::shared_ptr<Accessibility> accessibility,
        std::shared_ptr<Workspace> workspace, std::optional<qint32> ownPID = {});

    DictationContext context() override;

private:
    std::shared_ptr<Accessibility> m_accessibility;
    std::shared_ptr<Workspace> m_workspace;
    std::optional<qint32> m_ownPID;
};

} // namespace lumavert
