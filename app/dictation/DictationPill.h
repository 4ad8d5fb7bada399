#pragma once

#include "app/pill/PillAction.h"

#include <QString>

#include <optional>

namespace lumavert {

// What the dictation controller asks of the floating pill. Main thread.
class DictationPill
{
public:
    enum class State { idleDot, hidden, recording, working, notice, error, celebration };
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
    // Whether the pill shows the words as they are heard.
    virtual void setShowsTranscript(bool shows) { (void)shows; }
};

} // namespace lumavert
