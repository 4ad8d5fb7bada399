#include "core/dictation/VerbatimRetry.h"

#include "core/finishing/TranscriptSanity.h"
#include "core/finishing/ValidationGate.h"

namespace lumavert::VerbatimRetry {

QString word(Verdict verdict)
{
    switch (verdict) {
    case Verdict::implausible:
        return QStringLiteral("implausible");
    case Verdict::falseAlarm:
        return QStringLiteral("falseAlarm");
    case Verdict::verbatimRetry:
        return QStringLiteral("verbatimRetry");
    }
    return {};
}

Settlement settle(
    const TranscriptionResult& first, const TranscriptionResult& retry, double speechSeconds)
{
    if (retry == first || !TranscriptSanity::plausible(retry.cleanedTranscript, speechSeconds))
        return { Verdict::implausible, std::nullopt };
    if (ValidationGate::validate(retry.rawTranscript, first.cleanedTranscript).accepted)
        return { Verdict::falseAlarm, first };
    return { Verdict::verbatimRetry, retry };
}

} // namespace lumavert::VerbatimRetry
