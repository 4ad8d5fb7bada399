#pragma once

#include "app/pill/PillAction.h"
#include "base/TranscriptDiff.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace lumavert {

// What the dictation controller asks of the floating pill. Main thread.
class DictationPill
{
public:
    // `handsFree` is a locked recording: the pill adds its timer and stop button.
    enum class State { idleDot, hidden, recording, handsFree, working, notice, error, celebration };
    // The menu-bar item's look.
    enum class StatusItem { idle, recording, working, attention };

    virtual ~DictationPill() = default;

    // `text` is shown as plain text.
    virtual void show(State state, const QString& text, std::optional<PillAction> action) = 0;
    // Good news with its symbol (a symbol name of the icon table).
    virtual void showCelebration(
        const QString& text, const QString& symbol, std::optional<PillAction> action)
    {
        (void)symbol;
        show(State::celebration, text, action);
    }
    virtual void setStatusItem(StatusItem state) = 0;
    // While meeting notes are taken the pill rests as the meeting island, its clock counting
    // from `since`.
    virtual void showMeeting(const QDateTime& since)
    {
        (void)since;
        show(State::idleDot, {}, std::nullopt);
    }
    // Whether the pill shows the words as they are heard.
    virtual void setShowsTranscript(bool shows) { (void)shows; }
    // Puts the pill on screen; from then on it is shown in every state but hidden.
    virtual void present() { }

    // The running dictation's live values.
    virtual void setLevel(float level) { (void)level; }
    virtual void setAudioFlowing(bool flowing) { (void)flowing; }
    // The microphone is still waking up: no audio yet, a moment after the start.
    virtual void setMicWaking(bool waking) { (void)waking; }
    virtual void setElapsed(double seconds) { (void)seconds; }
    // Processing takes longer than usual.
    virtual void setSlow(bool slow) { (void)slow; }
    virtual void setPartial(const QString& partial) { (void)partial; }
    virtual void setCorrection(
        const QString& corrected, const QList<TranscriptDiff::Segment>& segments)
    {
        (void)corrected;
        (void)segments;
    }
    // False ends the agent look once the state changes.
    virtual void setAgent(bool agent) { (void)agent; }
    virtual void setPhaseLabel(const std::optional<QString>& label) { (void)label; }
    // How far a long agent task got, 0–1; none clears it.
    virtual void setProgress(std::optional<double> fraction) { (void)fraction; }
};

} // namespace lumavert
