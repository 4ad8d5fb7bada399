#pragma once

#include "app/context/CapturedSelection.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/TextSelection.h"
#include "platform/Workspace.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace lumavert {

// Reads the selection of the frontmost application: the focused element's selected text over
// accessibility, else the X primary selection when the frontmost application owns it. Never
// posts a copy keystroke (Ctrl+C interrupts a terminal; in a password manager it copies a
// password), and never reads a password field or a private application.
class SelectionCapture
{
public:
    static constexpr std::chrono::milliseconds timeout { 250 };

    SelectionCapture(std::shared_ptr<Accessibility> accessibility,
        std::shared_ptr<Workspace> workspace, std::shared_ptr<TextSelection> selection);

    // The text may be empty. Blocks for as long as the application takes to answer.
    CapturedSelection capture();
    // The same read on a thread of its own; nothing when it has not ended within `budget`,
    // as over a frozen application (its late answer is dropped).
    QCoro::Task<std::optional<CapturedSelection>> capture(
        std::chrono::milliseconds budget, Clock& clock);

private:
    std::shared_ptr<Accessibility> m_accessibility;
    std::shared_ptr<Workspace> m_workspace;
    std::shared_ptr<TextSelection> m_selection;
};

} // namespace lumavert
