#include "core/dictation/StubTranscriptionService.h"

namespace lumavert {

QString StubTranscriptionService::placeholder(double durationSeconds)
{
    return QString::asprintf("(recorded %.1fs — transcription arrives in M3)", durationSeconds);
}

QCoro::Task<TranscriptionOutcome> StubTranscriptionService::transcribe(
    QString, double durationSeconds, DictationContext, SendScope, CancelToken)
{
    const QString text = placeholder(durationSeconds);
    co_return TranscriptionResult { text, text, QStringLiteral("stub"), std::nullopt };
}

} // namespace lumavert
