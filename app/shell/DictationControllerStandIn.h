#pragma once

#include "app/dictation/DictationControlling.h"

namespace lumavert {

// Stands in for the dictation controller until it is built: it logs what it is asked.
class DictationControllerStandIn final : public DictationControlling
{
public:
    void start(bool openMainWindow) override;
    void openMain(MainSection section) override;
    void openTranscribe() override;
    void newDraft() override;
    void showOnboarding() override;
    bool startHandsFree(SessionPurpose purpose) override;
    void handle(HotkeyIntent intent) override;
    void finalizeForTermination() override;
    bool isClosingRecording() const override { return false; }
    void deleteAllHistory() override;
};

} // namespace lumavert
