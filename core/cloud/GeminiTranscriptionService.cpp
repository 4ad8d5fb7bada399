#include "core/cloud/GeminiTranscriptionService.h"

#include "base/ContextHints.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "base/ReplacementEngine.h"
#include "core/cloud/FLACEncoder.h"
#include "core/cloud/LongDictation.h"
#include "core/cloud/TimeoutPolicy.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace lumavert {
namespace {

const QString kMimeType = QStringLiteral("audio/flac");

TranscriptionFailure cancelled()
{
    return OtherTranscriptionFailure { QStringLiteral("cancelled") };
}

TranscriptionFailure failureOf(const GeminiClient::Failure& failure)
{
    if (failure.isCancelled())
        return cancelled();
    return *failure.error;
}

bool isCase(const TranscriptionFailure& failure, TranscriptionError::Case kind)
{
    const auto* error = std::get_if<TranscriptionError>(&failure);
    return error && error->kind() == kind;
}

bool isRetryable(const TranscriptionFailure& failure)
{
    return isCase(failure, TranscriptionError::Case::network)
        || isCase(failure, TranscriptionError::Case::timeout);
}

QString encodeErrorText(const FLACEncoder::EncodeError& error)
{
    const QString kind = error.kind == FLACEncoder::EncodeError::Kind::readFailed
        ? QStringLiteral("readFailed")
        : QStringLiteral("writeFailed");
    return kind + QStringLiteral("(") + error.description + QStringLiteral(")");
}

OtherTranscriptionFailure encodeFailure(const FLACEncoder::EncodeError& error)
{
    return { encodeErrorText(error), error.kind == FLACEncoder::EncodeError::Kind::writeFailed };
}

QString trimmed(const QString& text)
{
    return text.trimmed();
}

} // namespace

struct GeminiTranscriptionService::Request
{
    GeminiConfig config;
    GeminiClient::TranscriptionMode mode = GeminiClient::TranscriptionMode::verbatim;
    QStringList vocabulary;
    QStringList hints;
    SendScope scope;
    CancelToken cancel;
};

GeminiTranscriptionService::Suppression& GeminiTranscriptionService::Suppression::shared()
{
    static Suppression suppression;
    return suppression;
}

bool GeminiTranscriptionService::Suppression::isBlocked(const QStringList& vocabulary) const
{
    std::lock_guard lock(m_lock);
    return m_blocked && *m_blocked == vocabulary;
}

void GeminiTranscriptionService::Suppression::block(const QStringList& vocabulary)
{
    std::lock_guard lock(m_lock);
    m_blocked = vocabulary;
}

GeminiTranscriptionService::GeminiTranscriptionService(GeminiClient* client, Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

QStringList GeminiTranscriptionService::vocabulary() const
{
    QStringList terms = DictionaryStore::vocabularyTerms(vocabularyBytes, m_clock.now());
    if (terms.size() > vocabularyTermCap)
        terms = terms.mid(0, vocabularyTermCap);
    if (Suppression::shared().isBlocked(terms))
        return {};
    return terms;
}

QCoro::Task<GeminiTranscriptionService::Text> GeminiTranscriptionService::sendWithFallbacks(
    QByteArray flac, Request request, double deadline)
{
    const auto send = [&](const QStringList& vocabulary, int hintCount) -> QCoro::Task<Text> {
        QPointer<GeminiClient> client = m_client;
        if (!client)
            co_return tl::make_unexpected(cancelled());
        const GeminiClient::Call call(request.scope, request.cancel);
        auto text = co_await client->transcribeInteraction(flac, kMimeType,
            request.config.transcribeModel, request.config.endpoint, request.mode, vocabulary,
            hintCount, deadline, call);
        if (!text)
            co_return tl::make_unexpected(failureOf(text.error()));
        co_return *text;
    };

    if (!request.hints.isEmpty()) {
        auto text = co_await send(request.vocabulary + request.hints, int(request.hints.size()));
        if (text || !isCase(text.error(), TranscriptionError::Case::badRequest))
            co_return text;
        qCCritical(Log::transcription()).noquote()
            << "transcribe rejected with window hints — retrying without them";
    }
    auto text = co_await send(request.vocabulary, 0);
    if (text || !isCase(text.error(), TranscriptionError::Case::badRequest)
        || request.vocabulary.isEmpty())
        co_return text;
    qCCritical(Log::transcription()).noquote()
        << QStringLiteral("transcribe rejected with vocabulary (%1) — retrying without it")
               .arg(Log::priv(std::get<TranscriptionError>(text.error()).message()));
    auto bare = co_await send({}, 0);
    if (bare)
        Suppression::shared().block(request.vocabulary);
    co_return bare;
}

QCoro::Task<GeminiTranscriptionService::Text> GeminiTranscriptionService::sendWithRetry(
    QByteArray flac, Request request, double deadline)
{
    auto text = co_await sendWithFallbacks(flac, request, deadline);
    if (text || !isRetryable(text.error()))
        co_return text;
    qCInfo(Log::transcription()).noquote()
        << QStringLiteral("transcribe retrying after %1").arg(describeForLog(text.error()));
    if (!co_await m_clock.sleep(std::chrono::milliseconds(retryPauseMs), request.cancel))
        co_return tl::make_unexpected(cancelled());
    co_return co_await sendWithFallbacks(flac, request, deadline);
}

TranscriptionResult GeminiTranscriptionService::result(
    const QString& text, const Request& request) const
{
    TranscriptionResult result;
    result.rawTranscript = text;
    result.cleanedTranscript = ReplacementEngine::apply(DictionaryStore::replacementRules(), text);
    result.modelID
        = request.config.transcribeModel + QLatin1Char('/') + GeminiClient::toRaw(request.mode);
    return result;
}

QCoro::Task<TranscriptionOutcome> GeminiTranscriptionService::transcribe(QString audioPath,
    double durationSeconds, DictationContext context, SendScope scope, CancelToken cancel)
{
    const SettingsStore settings;
    Request request;
    request.config = settings.geminiConfig();
    request.scope = scope;
    request.cancel = cancel;
    const WritingMode mode = context.writingMode.value_or(settings.writingMode());
    const bool nativeSmart = mode != WritingMode::exact && !context.forceVerbatim;
    request.mode = nativeSmart ? GeminiClient::TranscriptionMode::smart
                               : GeminiClient::TranscriptionMode::verbatim;

    if (durationSeconds > longRecordingSeconds) {
        request.vocabulary = vocabulary();
        request.hints = ContextHints::forRequest(context.hints, request.vocabulary, hintBytes);
        co_return co_await transcribeLong(audioPath, durationSeconds, request);
    }

    const QString flacPath = QFileInfo(audioPath).dir().filePath(QStringLiteral("audio.flac"));
    // The keyring's answer comes beside the encoding rather than on this thread in front of the
    // upload.
    QFuture<void> keyRead = m_client ? m_client->readKeyAhead() : QtFuture::makeReadyFuture();
    // The result is taken from a named future: GCC 12 destroys the value of a co_await on a
    // temporary future twice.
    auto encoding
        = runInPool([audioPath, flacPath] { return FLACEncoder::encode(audioPath, flacPath); });
    co_await encoding;
    co_await keyRead;
    const auto encoded = encoding.result();
    if (!encoded)
        co_return tl::make_unexpected(TranscriptionFailure(encodeFailure(encoded.error())));
    qCInfo(Log::transcription()).noquote() << QStringLiteral("FLAC %1 bytes in %2ms")
                                                  .arg(encoded->byteCount)
                                                  .arg(qint64(encoded->encodeSeconds * 1000));
    QFile file(flacPath);
    if (!file.open(QIODevice::ReadOnly))
        co_return tl::make_unexpected(
            TranscriptionFailure(OtherTranscriptionFailure { file.errorString() }));
    const QByteArray flac = file.readAll();
    file.close();
    QFile::remove(flacPath);

    request.vocabulary = vocabulary();
    request.hints = ContextHints::forRequest(context.hints, request.vocabulary, hintBytes);
    const double deadline = TimeoutPolicy::overallDeadline(durationSeconds);

    auto text = co_await sendWithRetry(flac, request, deadline);
    if (!text)
        co_return tl::make_unexpected(text.error());
    QString transcript = trimmed(*text);
    if (transcript.isEmpty()) {
        if (durationSeconds < emptyResendFloorSeconds)
            co_return tl::make_unexpected(
                TranscriptionFailure(TranscriptionError::emptyTranscript()));
        qCInfo(Log::transcription()).noquote()
            << QStringLiteral("empty transcript on %1s audio — one re-send")
                   .arg(durationSeconds, 0, 'f', 1);
        auto again = co_await sendWithFallbacks(flac, request, deadline);
        // Only a cancellation of the re-send is passed on; any other failure counts as empty.
        if (!again && !cancel.isCancelled())
            co_return tl::make_unexpected(
                TranscriptionFailure(TranscriptionError::emptyTranscript()));
        if (!again)
            co_return tl::make_unexpected(again.error());
        transcript = trimmed(*again);
        if (transcript.isEmpty())
            co_return tl::make_unexpected(
                TranscriptionFailure(TranscriptionError::emptyTranscript()));
    }
    co_return result(transcript, request);
}

QCoro::Task<TranscriptionOutcome> GeminiTranscriptionService::transcribeLong(
    QString audioPath, double durationSeconds, Request request)
{
    auto cutting = runInPool([audioPath] { return LongDictation::pieces(audioPath); });
    co_await cutting;
    auto pieces = cutting.result();
    if (!pieces) {
        const LongDictation::Error& error = pieces.error();
        using Kind = LongDictation::Error::Kind;
        co_return tl::make_unexpected(TranscriptionFailure(error.encodeError
                ? encodeFailure(*error.encodeError)
                : OtherTranscriptionFailure {
                    error.description, error.kind == Kind::folder || error.kind == Kind::piece }));
    }
    qCInfo(Log::transcription()).noquote() << QStringLiteral("long dictation: %1s in %2 pieces")
                                                  .arg(durationSeconds, 0, 'f', 0)
                                                  .arg(pieces->size());

    // The pieces share one cancellation: the caller's, or the first failure's.
    struct Group
    {
        std::vector<QString> texts;
        std::optional<TranscriptionFailure> failure;
        size_t next = 0;
        CancelToken cancel;
    };
    auto group = std::make_shared<Group>();
    group->texts.resize(pieces->size());
    const int callerCancelId = request.cancel.onCancel([group] { group->cancel.cancel(); });
    Request pieceRequest = request;
    pieceRequest.cancel = group->cancel;

    auto worker = [](GeminiTranscriptionService* self, std::shared_ptr<Group> work,
                      std::shared_ptr<std::vector<LongDictation::Piece>> pieces,
                      Request piecesRequest) -> QCoro::Task<void> {
        while (!work->failure && work->next < pieces->size()) {
            const size_t index = work->next++;
            const LongDictation::Piece& piece = (*pieces)[index];
            auto text = co_await self->sendWithRetry(
                piece.flac, piecesRequest, TimeoutPolicy::overallDeadline(piece.seconds));
            if (!text) {
                if (!work->failure) {
                    work->failure = text.error();
                    work->cancel.cancel();
                }
                co_return;
            }
            work->texts[index] = trimmed(*text);
        }
    };
    auto shared = std::make_shared<std::vector<LongDictation::Piece>>(std::move(*pieces));
    std::vector<QCoro::Task<void>> workers;
    for (int i = 0; i < piecesInFlight; ++i)
        workers.push_back(worker(this, group, shared, pieceRequest));
    for (auto& running : workers)
        co_await running;
    request.cancel.removeCallback(callerCancelId);

    if (group->failure)
        co_return tl::make_unexpected(*group->failure);
    QStringList texts;
    for (const QString& text : group->texts)
        texts.append(text);
    const QString joined = LongDictation::join(texts);
    if (joined.isEmpty())
        co_return tl::make_unexpected(TranscriptionFailure(TranscriptionError::emptyTranscript()));
    co_return result(joined, request);
}

} // namespace lumavert
