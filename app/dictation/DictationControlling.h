#pragma once

#include "app/pill/PillAction.h"
#include "base/SessionPurpose.h"
#include "core/foundation/MainSection.h"
#include "core/foundation/UpdatePrompt.h"
#include "core/input/HotkeyIntent.h"

#include <QStringList>

#include <optional>

namespace lumavert {

// What the shell asks of the dictation controller and the windows it owns.
class DictationControlling
{
public:
    virtual ~DictationControlling() = default;

    virtual void start(bool openMainWindow) = 0;
    virtual void openMain(MainSection section) = 0;
    virtual void openTranscribe() = 0;
    virtual void newDraft() = 0;
    virtual void showOnboarding() = 0;
    // Whether a dictation began.
    virtual bool startHandsFree(SessionPurpose purpose) = 0;
    // Hands an intent to the dictation coordinator, as the talk key does.
    virtual void handle(HotkeyIntent intent) = 0;
    // Hands the finalize intent to a dictation that is recording; does not wait.
    virtual void finalizeForTermination() = 0;
    // A short message in the pill, with its one action, that returns to rest after `seconds`.
    virtual void showNotice(const QString& text, std::optional<PillAction> action, double seconds)
    {
        (void)text;
        (void)action;
        (void)seconds;
    }
    // True while a dictation's recording is being closed: its last words taken, its file
    // finished.
    virtual bool isClosingRecording() const = 0;
    // Every history row and session folder goes, but those of a dictation under way.
    virtual void deleteAllHistory() = 0;
    // The text of the last dictation, for the status item's menu; nothing before the first.
    virtual std::optional<QString> lastTranscript() const { return std::nullopt; }
    // Types the last dictation again into the focused field.
    virtual void pasteLast() { }
    // What the user is doing here: a dictation, a meeting recording, the last landing.
    virtual UpdatePrompt::Activity activity() const { return {}; }
};

} // namespace lumavert
