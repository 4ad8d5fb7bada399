#pragma once

#include "base/CancelToken.h"
#include "base/ModelImage.h"
#include "base/SecretBytes.h"
#include "base/TranscriptionError.h"
#include "core/history/SendLedger.h"
#include "platform/Clock.h"
#include "platform/NetworkMonitor.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class HttpsConnection;
struct HttpsRequest;

// The REST client of the Gemini API on the user's own key: transcription through the
// interactions API, text generation, key checks and model lookups. It also owns the REST wire
// formats that other Gemini callers reuse through its static operations.
//
// Lives on the thread that made it (its network replies do); requests from several coroutines
// overlap freely. The key travels only in the "x-goog-api-key" header, written by a client whose
// request head is wiped once sent.
class GeminiClient : public QObject
{
    Q_OBJECT

public:
    enum class TranscriptionMode { verbatim, smart };
    static QString toRaw(TranscriptionMode mode);
    static std::optional<TranscriptionMode> modeFromRaw(const QString& raw);

    struct KeyCheck
    {
        enum class Case { rejected, valid, unreachable };
        Case kind = Case::unreachable;
        // The error body's message, for `rejected`.
        std::optional<QString> message;

        static KeyCheck rejected(std::optional<QString> message)
        {
            return { Case::rejected, message };
        }
        static KeyCheck valid() { return { Case::valid, {} }; }
        static KeyCheck unreachable() { return { Case::unreachable, {} }; }
        bool operator==(const KeyCheck&) const = default;
    };

    // A request that gave no answer: a typed error, or the caller's own cancellation (which is
    // passed on, never turned into an error the user is told about).
    struct Failure
    {
        std::optional<TranscriptionError> error;

        Failure(TranscriptionError error)
            : error(std::move(error))
        {
        }
        static Failure cancelled() { return Failure(); }
        bool isCancelled() const { return !error.has_value(); }
        bool operator==(const Failure&) const = default;

    private:
        Failure() = default;
    };

    template<typename T> using Result = tl::expected<T, Failure>;

    // What one call carries besides its arguments: where its sends are recorded (nothing is
    // recorded without a scope) and the token that cancels it.
    //
    // Not an aggregate on purpose: GCC 12 destroys an aggregate temporary twice when it is an
    // argument inside a co_await expression.
    struct Call
    {
        Call() = default;
        Call(SendScope send, CancelToken cancel = {})
            : send(std::move(send))
            , cancel(std::move(cancel))
        {
        }
        SendScope send;
        CancelToken cancel;
    };

    using KeyProvider = std::function<std::optional<SecretBytes>()>;

    explicit GeminiClient(
        KeyProvider apiKey, Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~GeminiClient() override;

    // Failures below HTTP while the monitor reports no usable path count as offline. Until its
    // first report, and without a monitor, the path is taken to be there.
    void watchNetwork(std::unique_ptr<NetworkMonitor> monitor);

    // Opens a connection ahead of a request; returns at once.
    virtual void warmUp(const QUrl& endpoint);
    // Reads the key off this thread (the keyring answers over D-Bus) while the caller prepares
    // a request; the future ends with the read. The next request that carries a key takes it
    // once, or reads its own while the read is still under way.
    QFuture<void> readKeyAhead();
    virtual QCoro::Task<Result<QString>> cleanup(
        QString prompt, QString model, QUrl endpoint, double deadline, Call call = {});
    struct Generated
    {
        QString text;
        // The candidate stopped at its token limit.
        bool cutOff = false;
        bool operator==(const Generated&) const = default;
    };
    virtual QCoro::Task<Result<Generated>> generateText(QString prompt, QString model,
        QUrl endpoint, double deadline, std::optional<QString> systemInstruction = {},
        std::vector<ModelImage> images = {}, std::optional<QString> thinking = {}, Call call = {});
    // A body the caller built; the raw answer comes back unparsed.
    virtual QCoro::Task<Result<QByteArray>> ask(
        QJsonObject body, QString model, QUrl endpoint, double deadline, Call call = {});
    virtual QCoro::Task<KeyCheck> validateKey(QUrl endpoint);
    virtual QCoro::Task<std::optional<QString>> resolveAvailableModel(
        QStringList candidates, QUrl endpoint);
    // One POST with the error mapping of every Gemini request; the body of an HTTP 200 answer.
    virtual QCoro::Task<Result<QByteArray>> postJSON(QString path, QByteArray body, QUrl endpoint,
        double deadline, QString model, bool modelError, bool waited, Call call = {});
    // `hintTerms`: how many entries at the end of the vocabulary were read from the screen.
    virtual QCoro::Task<Result<QString>> transcribeInteraction(QByteArray audio, QString mimeType,
        QString model, QUrl endpoint, TranscriptionMode mode, QStringList customVocabulary,
        int hintTerms, double deadline, Call call = {});

    // Wire formats, shared with the other Gemini callers.
    static QJsonObject generateBody(const QString& text, const QString& model,
        const std::optional<QString>& systemInstruction, const std::vector<ModelImage>& images,
        const std::optional<QString>& thinking);
    static tl::expected<QString, TranscriptionError> parseText(const QByteArray& body);
    static tl::expected<QString, TranscriptionError> extractTextPublic(const QByteArray& body);
    static std::optional<QString> finishReason(const QByteArray& body);
    static std::optional<QString> errorMessage(const QByteArray& body);
    // `retryAfterHeader`: the answer's "Retry-After" value, empty when absent.
    static std::optional<double> retryDelay(
        const QByteArray& body, const QByteArray& retryAfterHeader);
    static bool isSpendCap(const QByteArray& body);
    static bool isPerDayQuota(const QByteArray& body);
    static std::optional<QJsonObject> transcriptionConfig(
        TranscriptionMode mode, const QStringList& vocabulary);
    static tl::expected<QString, TranscriptionError> parseInteraction(const QByteArray& body);
    static TranscriptionError interactionError(const QString& status, const QJsonObject& object);
    // The body as text when it is valid UTF-8.
    static std::optional<QString> utf8Text(const QByteArray& body);
    // The endpoint with `path` appended after one "/"; `path` must already be percent-encoded.
    static QUrl requestUrl(const QUrl& endpoint, const QString& path);

    // The session's cap on any one exchange.
    static constexpr double maxExchangeSeconds = 600;

private:
    struct Exchange;
    HttpsRequest makeRequest(const QUrl& url, double idleSeconds, bool withKey) const;
    // Runs one request; a positive deadline races it (the first to finish wins).
    QCoro::Task<Exchange> exchange(HttpsRequest request, QByteArray verb, QByteArray body,
        double deadline, CancelToken cancel);
    QCoro::Task<Result<QByteArray>> generate(
        QString model, QUrl endpoint, QJsonObject body, double deadline, bool waited, Call call);
    bool isOffline(const Exchange& answer) const;
    // The body's error message, cleaned of header echoes and key-shaped strings.
    static std::optional<QString> cleanErrorMessage(const QByteArray& body);

    struct KeyAhead;

    KeyProvider m_apiKey;
    // Mutable: a request takes it as it is made.
    mutable std::shared_ptr<KeyAhead> m_keyAhead;
    Clock& m_clock;
    // Its own HTTP client: Qt's keeps copies of the key header it never wipes.
    std::unique_ptr<HttpsConnection> m_https;
    std::unique_ptr<NetworkMonitor> m_monitor;
    bool m_pathSatisfied = true;
    // Set while the client goes away: the requests it ends answer as cancelled.
    bool m_closing = false;
};

} // namespace lumavert
