#pragma once

#include "base/DictationContext.h"
#include "base/SharedTask.h"
#include "core/finishing/ChatLanguage.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

// What a dictation learns about its target: the context at key-down, the selection at key-up,
// and the readings started for it. Each reading answers none when it is not to be made. Called
// on the main thread.
class DictationContextSource
{
public:
    virtual ~DictationContextSource() = default;

    virtual DictationContext context() = 0;
    // The selected text of the focused field.
    virtual std::optional<QString> selectedText() { return std::nullopt; }
    // Whether some application holds the keyboard so that nothing may listen.
    virtual bool secureInputActive() { return false; }
    // Starts gathering screen-context hint words.
    virtual std::optional<SharedTask<QStringList>> workspaceHints(const DictationContext& context)
    {
        Q_UNUSED(context);
        return std::nullopt;
    }
    // Names the source of each hint word for the privacy receipt.
    virtual QHash<QString, QString> hintSources(const QStringList& words)
    {
        Q_UNUSED(words);
        return {};
    }
    // Starts reading samples of the user's writing in the target.
    virtual std::optional<SharedTask<QStringList>> styleSample(const DictationContext& context)
    {
        Q_UNUSED(context);
        return std::nullopt;
    }
    // Starts reading which language the user writes in the target's conversation.
    virtual std::optional<SharedTask<ChatLanguage::Verdict>> chatLanguage(
        const DictationContext& context)
    {
        Q_UNUSED(context);
        return std::nullopt;
    }
};

} // namespace lumavert
