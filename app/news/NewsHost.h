#pragma once

#include "app/pill/DictationPill.h"
#include "app/pill/EarconPlayer.h"
#include "app/pill/PillAction.h"
#include "core/dictation/DictationState.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace lumavert {

// What the news in the pill needs of the dictation controller. Each function holds the
// controller weakly and does nothing once it is gone.
struct NewsHost
{
    std::function<DictationState()> coordinatorState;
    // A notice is held back for after the dictation, or is on its way to the pill.
    std::function<bool()> noticeWaiting;
    std::function<DictationPill::State()> pillState;
    std::function<void(DictationPill::State, const QString&, std::optional<PillAction>)> showPill;
    std::function<void(const QString& text, const QString& symbol, std::optional<PillAction>)>
        showCelebration;
    std::function<void(double seconds)> scheduleDismiss;
    // Holds a notice until the running dictation has ended, replacing one held before.
    std::function<void(const QString& text, double seconds)> holdNotice;
    std::function<void(EarconPlayer::Earcon)> play;
    std::function<void()> restPillAfterMeeting;
    std::function<void(const QStringList&)> setLastLearnedWords;
    std::function<void(const QUuid&)> setLastTranscribed;
    // Read out to assistive technology; `priority` 10 is low.
    std::function<void(const QString& text, int priority)> announce;
};

} // namespace lumavert
