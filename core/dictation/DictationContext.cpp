#include "core/dictation/DictationContext.h"

#include "core/history/SessionMeta.h"

namespace lumavert {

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
