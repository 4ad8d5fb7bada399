#pragma once

#include "base/SendScope.h"
#include "core/foundation/Snippet.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// The user's snippets, and the model that tells which one a dictation means. Called on the main
// thread.
class DictationSnippets
{
public:
    virtual ~DictationSnippets() = default;

    virtual QList<Snippet> snippets() = 0;
    // Asks the snippet model `question` about the spoken text; none when it has no answer.
    virtual QCoro::Task<std::optional<QString>> snippetModel(
        QString question, QString spoken, SendScope scope)
        = 0;
};

} // namespace lumavert
