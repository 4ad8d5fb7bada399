#pragma once

#include "app/pill/DictationPill.h"
#include "app/pill/PillState.h"

#include <functional>

namespace lumavert {

class PillHUDController;

// The controller's pill drawn by the floating pill: each state written to its model, the window
// placed again whenever a dictation makes it active.
class HudPill final : public DictationPill
{
public:
    explicit HudPill(PillHUDController& hud, std::function<void(StatusItem)> statusItem = {});

    void show(State state, const QString& text, std::optional<PillAction> action) override;
    void showCelebration(
        const QString& text, const QString& symbol, std::optional<PillAction> action) override;
    void setStatusItem(StatusItem state) override;
    void setShowsTranscript(bool shows) override;
    void present() override;
    void setLevel(float level) override;
    void setAudioFlowing(bool flowing) override;
    void setMicWaking(bool waking) override;
    void setElapsed(double seconds) override;
    void setSlow(bool slow) override;
    void setPartial(const QString& partial) override;
    void setCorrection(
        const QString& corrected, const QList<TranscriptDiff::Segment>& segments) override;
    void setAgent(bool agent) override;
    void setPhaseLabel(const std::optional<QString>& label) override;
    void setProgress(std::optional<double> fraction) override;

private:
    void showState(const PillState& state, std::optional<PillAction> action);

    PillHUDController& m_hud;
    std::function<void(StatusItem)> m_statusItem;
};

} // namespace lumavert
