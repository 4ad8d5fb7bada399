#pragma once

#include "base/CancelToken.h"
#include "base/DictationContext.h"
#include "base/SharedTask.h"
#include "core/dictation/DictationLanding.h"
#include "core/dictation/LiveTranscribing.h"
#include "core/dictation/RunCapture.h"
#include "core/finishing/ChatLanguage.h"
#include "core/history/SendLedger.h"
#include "core/history/SessionMeta.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

namespace lumavert {

// One dictation, from the talk key going down to its outcome: its folder and record, the ledger
// of what its requests sent, its capture, the readings started for it, what it did so far and its
// token. The coordinator holds the running one; a cancel, the end of the dictation and the
// coordinator's own end cancel the token, and every stage of the dictation stops at its next
// step, so nothing of one dictation leaks into the next.
class DictationRun
{
public:
    // The record of the dictation.
    struct Record
    {
        QUuid id;
        QString folder;
        QDateTime startedAt;
        DictationContext context;
        SessionMeta meta;
        float peakLevel = 1.0f;
        std::optional<double> speechSeconds;
        std::optional<QDateTime> finalizeStartedAt;
    };

    explicit DictationRun(Record record)
        : record(std::move(record))
    {
    }

    Record record;
    const std::shared_ptr<SendLedger> ledger = std::make_shared<SendLedger>();
    // Cancelled once this is no longer the running dictation, or was cancelled.
    const CancelToken token;
    bool ended() const { return token.isCancelled(); }

    RunCapture capture;
    std::optional<SharedTask<QStringList>> hints;
    std::optional<SharedTask<QStringList>> styleSample;
    std::optional<SharedTask<ChatLanguage::Verdict>> chatLanguage;
    // The live session streaming the take, whether it still serves, and its last partial text.
    std::shared_ptr<LiveTranscribing> live;
    bool liveActive = false;
    QString lastInterim;
    // The target was given by whoever began the session: the desktop's front window is not it.
    bool targetFixed = false;
    // What the dictation did so far; told with its outcome when it lands.
    DictationLanding landing;
};

} // namespace lumavert
