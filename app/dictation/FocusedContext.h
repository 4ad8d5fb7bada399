#pragma once

#include "app/dictation/LocalTextTargets.h"
#include "core/dictation/DictationContextSource.h"
#include "core/finishing/ChatLanguageDecider.h"
#include "platform/Accessibility.h"
#include "platform/TextSelection.h"
#include "platform/Workspace.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace lumavert {

class ContextHintGatherer;

// Describes the target of a dictation: the application that really holds the keyboard focus,
// its tone category and style, and the writing settings in force. Main thread.
class FocusedContext final : public DictationContextSource
{
public:
    FocusedContext(std::shared_ptr<Accessibility> accessibility,
        std::shared_ptr<Workspace> workspace, std::optional<qint32> ownPID = {});

    // A selection in another application that a spoken edit may replace.
    struct Selection
    {
        // Invalid for the primary selection of a field that can't be read: the edit is pasted
        // over it.
        Accessibility::Element element;
        // None when the range could not be read.
        std::optional<Accessibility::Range> range;
        QString text;
    };

    // What the sample of the user's writing in a conversation is read from.
    struct StyleReaders
    {
        // The text of the application's focused window.
        std::function<QCoro::Task<QString>(qint32 pid)> screenText;
        // The focused field's text after the caret: a mail reply quotes the mail below it.
        std::function<QCoro::Task<std::optional<QString>>(qint32 pid)> textAfterCaret;
    };

    static constexpr Accessibility::Timeout selectionTimeout { 300 };

    DictationContext context() override;
    bool secureInputActive() override;
    // The focused field's selection when it can be replaced; remembered for the undo.
    std::optional<QString> selectedText() override;
    const std::optional<Selection>& otherAppSelection() const { return m_otherAppSelection; }
    // A selection the agent made itself, which its edit is typed over.
    void rememberSelection(Selection selection) { m_otherAppSelection = std::move(selection); }

    // The primary selection, read where the focused field can't be; none: never.
    void setTextSelection(std::shared_ptr<TextSelection> selection)
    {
        m_selection = std::move(selection);
    }
    // This application's own fields, for a spoken edit of a draft while it is in front.
    void setLocalEditTarget(std::weak_ptr<LocalEditTarget> target) { m_local = std::move(target); }

    // The readings started for a dictation; without their readers, none.
    void setHints(std::shared_ptr<ContextHintGatherer> hints) { m_hints = std::move(hints); }
    void setChatLanguage(std::shared_ptr<ChatLanguageDecider> decider)
    {
        m_chatLanguage = std::move(decider);
    }
    std::optional<SharedTask<QStringList>> workspaceHints(const DictationContext& context) override;
    QHash<QString, QString> hintSources(const QStringList& words) override;
    std::optional<SharedTask<ChatLanguage::Verdict>> chatLanguage(
        const DictationContext& context) override;
    void setStyleReaders(StyleReaders readers) { m_styleReaders = std::move(readers); }
    // Only for a chat or mail that may be read whole, while matching the conversation's style
    // is on.
    std::optional<SharedTask<QStringList>> styleSample(const DictationContext& context) override;

private:
    std::optional<QString> primarySelection(const Workspace::RunningApplication& front);

    std::shared_ptr<ContextHintGatherer> m_hints;
    std::shared_ptr<TextSelection> m_selection;
    std::weak_ptr<LocalEditTarget> m_local;
    std::shared_ptr<ChatLanguageDecider> m_chatLanguage;
    std::shared_ptr<Accessibility> m_accessibility;
    std::shared_ptr<Workspace> m_workspace;
    std::optional<qint32> m_ownPID;
    std::optional<Selection> m_otherAppSelection;
    StyleReaders m_styleReaders;
};

} // namespace lumavert
