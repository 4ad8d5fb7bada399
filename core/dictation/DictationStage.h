#pragma once

#include "core/dictation/DictationRun.h"

#include <QPointer>

#include <memory>

namespace lumavert {

class DictationCoordinator;

// What each stage of one dictation works with: the coordinator it reports to and the run it
// works for. A stage asks `ended()` after every wait and stops there; a cancel, the end of the
// dictation and the end of the coordinator all end it.
class DictationStage
{
public:
    DictationStage(DictationCoordinator& coordinator, std::shared_ptr<DictationRun> run);

protected:
    bool ended() const { return coordinatorGone() || m_run->ended(); }
    bool coordinatorGone() const { return m_coordinator.isNull(); }
    // Only while the coordinator exists.
    DictationCoordinator& coordinator() const;
    DictationRun& run() const { return *m_run; }
    const std::shared_ptr<DictationRun>& heldRun() const { return m_run; }

private:
    QPointer<DictationCoordinator> m_coordinator;
    std::shared_ptr<DictationRun> m_run;
};

} // namespace lumavert
