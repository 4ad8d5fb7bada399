#include "core/dictation/DictationStage.h"

#include "core/dictation/DictationCoordinator.h"

namespace lumavert {

DictationStage::DictationStage(DictationCoordinator& coordinator, std::shared_ptr<DictationRun> run)
    : m_coordinator(&coordinator)
    , m_run(std::move(run))
{
}

DictationCoordinator& DictationStage::coordinator() const
{
    return *m_coordinator;
}

} // namespace lumavert
