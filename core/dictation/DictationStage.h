#pragma once

#include "core/dictation/DictationRun.h"
#include "core/dictation/DictationStageHost.h"

#include <memory>

namespace lumavert {

// What each stage of one dictation works with: the host it reports to and the run it works for.
// A stage asks `ended()` after every wait and stops there; a cancel, the end of the dictation
// and the end of the host all end it.
class DictationStage
{
public:
    DictationStage(DictationStageHost& host, std::shared_ptr<DictationRun> run)
        : m_host(host)
        , m_run(std::move(run))
    {
    }

protected:
    bool ended() const { return hostGone() || m_run->ended(); }
    bool hostGone() const { return !m_host; }
    // Only while the host exists.
    DictationStageHost& host() const { return *m_host; }
    DictationStageHost::Ref hostRef() const { return m_host; }
    DictationRun& run() const { return *m_run; }
    const std::shared_ptr<DictationRun>& heldRun() const { return m_run; }

private:
    DictationStageHost::Ref m_host;
    std::shared_ptr<DictationRun> m_run;
};

} // namespace lumavert
