#pragma once

#include "app/context/CapturedSelection.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/KeySynthesizer.h"
#include "platform/Pasteboard.h"
#include "platform/TextSelection.h"
#include "platform/Workspace.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace lumavert {

// Reads the selection of the frontmost application: the focused element's selected text over
// accessibility, else the X primary selection when the frontmost application owns it, else,
// where accessibility says a selection may be there unseen, a copy with Ctrl+C through the
// clipboard, whose content is put back afterwards. Never copies in a terminal (Ctrl+C
// interrupts), a private application (a password manager copies a password), a password field
// or a password prompt of the system, and never reads a password field or a private
// application.
class SelectionCapture
{
public:
    static constexpr std::chrono::milliseconds timeout { 250 };
    // Waiting for the user's modifiers to come up before the copy.
    static constexpr int modifierLooks = 20;
    static constexpr std::chrono::milliseconds modifierWait { 20 };
    // Watching the clipboard for the copy.
    static constexpr int copyPolls = 25;
    static constexpr std::chrono::milliseconds copyPoll { 20 };
    static constexpr std::chrono::milliseconds finalWait { 150 };
    static inline const QString editorDataType = QStringLiteral("vscode-editor-data");

    // Without a clipboard and keys nothing is ever copied.
    struct Copying
    {
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<KeySynthesizer> keys;
    };

    // What accessibility told of the focused element, for the choice to copy.
    struct Seen
    {
        std::optional<QString> selection;
        std::optional<qint64> selectedLength;
        std::optional<Accessibility::Role> role;
        std::optional<QString> description;
        // Copying there is never safe: a terminal, a password field, a private application or
        // a password prompt.
        bool copyForbidden = false;
        bool operator==(const Seen&) const = default;
    };

    SelectionCapture(std::shared_ptr<Accessibility> accessibility,
        std::shared_ptr<Workspace> workspace, std::shared_ptr<TextSelection> selection,
        Copying copying = {});

    // The text may be empty. Blocks for as long as the application takes to answer. Never
    // copies.
    CapturedSelection capture();
    // The same read on a thread of its own; nothing when it has not ended within `budget`,
    // as over a frozen application (its late answer is dropped). Then, on the calling (main)
    // thread, the copy where the read found nothing that may be there.
    QCoro::Task<std::optional<CapturedSelection>> capture(
        std::chrono::milliseconds budget, Clock& clock);
    // Ctrl+C into the application `pid` while it is still in front, and the text it put on
    // the clipboard; the clipboard's content is put back. Nothing when the keys cannot be
    // posted, the application left the front, or nothing (or a copy of no selection) came.
    // Main thread.
    QCoro::Task<std::optional<QString>> copyThroughPasteboard(qint32 pid, Clock& clock);

private:
    struct Read
    {
        CapturedSelection captured;
        Seen seen;
        // The focused element and its range where it showed no selected text.
        std::optional<Accessibility::Element> element;
        std::optional<Accessibility::Range> range;
    };

    Read read();
    QCoro::Task<CapturedSelection> copyIfUnseen(Read read, Clock& clock);

    std::shared_ptr<Accessibility> m_accessibility;
    std::shared_ptr<Workspace> m_workspace;
    std::shared_ptr<TextSelection> m_selection;
    Copying m_copying;
};

} // namespace lumavert
