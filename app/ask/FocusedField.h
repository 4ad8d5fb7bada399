#pragma once

#include "app/ask/AgentFieldAccess.h"
#include "core/agent/TextHighlight.h"
#include "platform/Accessibility.h"
#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"
#include "platform/KeySynthesizer.h"
#include "platform/Pasteboard.h"
#include "platform/TextSelection.h"
#include "platform/Workspace.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// The voice agent's reads of the focused field of the application it works on (the target, by
// process), and the one change it makes there: selecting the draft the model named, so that the
// new text is typed over it. Offsets are UTF-16 units; rectangles are desktop pixels with the
// origin at the top left, as the seams give them. The synchronous reads block on the
// application (each call bounded by a short time-out): call them off the main thread. No
// operation fails: a read that cannot be made gives nothing and the agent goes on with less.
class FocusedField
{
public:
    using Element = Accessibility::Element;
    using Span = TextHighlight::Span;

    struct Dependencies
    {
        // Empty: the installed backends and the system clock. Without a clipboard and keys a
        // hidden selection is never copied.
        std::shared_ptr<Accessibility> accessibility;
        std::shared_ptr<AccessibilityReader> reader;
        std::shared_ptr<TextSelection> selection;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<KeySynthesizer> keys;
        Clock* clock = nullptr;
    };

    // A terminal's selection and its window's title; each nothing when absent or empty.
    using TerminalRead = lumavert::TerminalRead;

    // The focused element of a process with its selection.
    struct Focused
    {
        Element element;
        int location = 0;
        int length = 0;
        bool operator==(const Focused&) const = default;
    };

    // The draft selected in the field, and the text that stood there.
    using DraftSelection = lumavert::DraftSelection;
    using HiddenSelection = lumavert::HiddenSelection;

    static constexpr Accessibility::Timeout timeout { 50 };
    static constexpr Accessibility::Timeout documentTimeout { 100 };
    static constexpr int documentThreshold = 4000;
    static constexpr int fieldLimit = 40000;
    static constexpr int lineLimit = 200;
    static constexpr int verifyReads = 10;
    static constexpr std::chrono::milliseconds verifyWait { 50 };

    FocusedField();
    explicit FocusedField(Dependencies dependencies);

    TerminalRead readTerminal(qint32 pid, bool readTitle) const;
    // The focused element is a terminal inside another application (an editor's own).
    bool focusIsTerminal(qint32 pid) const;
    // The first `fieldLimit` units of a focused field longer than `documentThreshold`; never of a
    // password field.
    std::optional<QString> readDocument(qint32 pid) const;
    // Where the selection lies on screen, one rectangle a line.
    std::vector<QRectF> readSelectionLines(qint32 pid, const QList<QRectF>& screens) const;
    // A second try at the selection when the first read found none: the focused element, the
    // primary selection the application owns, then, where a selection may be there unseen and
    // the application is in front, a copy through the clipboard. Main thread.
    // `consent` is asked just before a copy; none: the copy is made.
    QCoro::Task<std::optional<HiddenSelection>> readHiddenSelection(qint32 pid,
        std::optional<QString> bundleID, std::shared_ptr<const CopyConsent> consent = {}) const;
    bool isFocusedElement(const Element& element, qint32 pid) const;
    // Finds the one stretch of the field from the words `from` to the words `to` and selects it;
    // `textAfterSeen`: the model saw the text after the caret, so the draft may stop before the
    // end. Nothing when it is not found, not unique, ends before text the model never saw, or the
    // application does not keep the selection (the earlier one is put back then). Main thread.
    QCoro::Task<std::optional<DraftSelection>> replaceDraftInField(
        QString from, QString to, qint32 pid, bool textAfterSeen) const;
    // Where a text just typed before the caret lies on screen.
    std::vector<QRectF> insertedTextLines(
        const QString& text, qint32 pid, const QList<QRectF>& screens) const;

    static bool isBlank(const std::optional<QString>& text);

    std::optional<Focused> focusedRange(qint32 pid) const;

private:
    std::optional<Element> focusedOf(qint32 pid, Accessibility::Timeout limit) const;
    std::vector<QRectF> pieces(const Element& element, const Span& span,
        const std::optional<QString>& text, qint64 textLocation,
        const QList<QRectF>& screens) const;

    Dependencies m_dependencies;
};

} // namespace lumavert
