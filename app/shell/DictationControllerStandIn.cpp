#include "app/shell/DictationControllerStandIn.h"

#include "base/Log.h"

namespace lumavert {

void DictationControllerStandIn::start(bool openMainWindow)
{
    qCInfo(Log::session).noquote()
        << "dictation controller not built yet; main window at launch:" << openMainWindow;
}

void DictationControllerStandIn::openMain(MainSection section)
{
    qCInfo(Log::session).noquote() << "main window not built yet:" << toRaw(section);
}

void DictationControllerStandIn::openTranscribe()
{
    qCInfo(Log::session) << "transcribe page not built yet";
}

void DictationControllerStandIn::newDraft()
{
    qCInfo(Log::session) << "drafts not built yet";
}

void DictationControllerStandIn::showOnboarding()
{
    qCInfo(Log::session) << "onboarding not built yet";
}

bool DictationControllerStandIn::startHandsFree(SessionPurpose)
{
    qCInfo(Log::session) << "hands-free dictation not built yet";
    return false;
}

void DictationControllerStandIn::handle(HotkeyIntent) { }

void DictationControllerStandIn::finalizeForTermination() { }

void DictationControllerStandIn::deleteAllHistory()
{
    qCInfo(Log::session) << "history not built yet";
}

} // namespace lumavert
