#pragma once

#include "app/pill/DictationPill.h"
#include "app/pill/PillState.h"
#include "app/pill/RestingPill.h"

#include <QObject>
#include <QPointer>

namespace lumavert {

class Clock;
class MeetingIslandSource;
class PillHUDController;

// The controller's pill drawn by the floating pill: each state written to its model, the window
// placed again whenever a dictation makes it active; the menu-bar item's look goes out as
// `statusItemChanged`. Each new pill window gets the views of its content.
class HudPill final : public QObject, public DictationPill
{
    Q_OBJECT

public:
    // The pill's windows as the HUD fills them.
    explicit HudPill(PillHUDController& hud, QObject* parent = nullptr);
    // Each window's content made here; the resting pill's titles read `inputs` each time they
    // are drawn.
    HudPill(PillHUDController& hud, Clock& clock, RestingPill::InputsReader inputs,
        QObject* parent = nullptr);

    // What the meeting island reads of the recording; null: no levels and no lines.
    void setMeetingIslandSource(MeetingIslandSource* source);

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
    QPointer<MeetingIslandSource> m_islandSource;
};

} // namespace lumavert
