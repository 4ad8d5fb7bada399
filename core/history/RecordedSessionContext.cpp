#include "base/DictationContext.h"

#include "core/history/SessionMeta.h"

namespace lumavert {

// Declared beside DictationContext in the base layer, defined here beside SessionMeta, so the base
// needs nothing from history.
DictationContext DictationContext::forRecordedSession(const SessionMeta& meta)
{
    DictationContext context;
    context.targetAppBundleID = meta.targetAppBundleID.value_or(QString());
    context.targetAppName = meta.targetAppName.value_or(QString());
    context.aiSource = meta.aiSource.value_or(QString());
    if (meta.writingMode)
        context.writingMode = writingModeFromRaw(*meta.writingMode);
    return context;
}

} // namespace lumavert
