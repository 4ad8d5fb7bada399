#pragma once

#include "app/pill/DictationPill.h"
#include "app/pill/PillState.h"

#include <QObject>

namespace lumavert {

class PillHUDController;

// The controller's pill drawn by the floating pill: each state written to its model, the window
// placed again whenever a dictation makes it active; the menu-bar item's look goes out as
// `statusItemChanged`.
class HudPill final : public QObject, public DictationPill
{
    Q_OBJECT

public:
    explicit HudPill(PillHUDController& hud, QObject* parent = nullptr);

    void show(State state, const QString& text, std::optional<PillAction> action) override;
    void showCelebration(
        const QString& text, const QString& symbol, std::optional<PillAction> action) override;
    void setStatusItem(StatusItem state) override;
    void showMeeting(const QDateTime& since) override;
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

signals:
    void statusItemChanged(DictationPill::StatusItem item);

private:
    void showState(const PillState& state, std::optional<PillAction> action);

    PillHUDController& m_hud;
};

} // namespace lumavert
