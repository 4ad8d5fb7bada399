#pragma once

#include "base/CancelToken.h"
#include "base/SendScope.h"
#include "base/SharedTask.h"
#include "core/cloud/AccountConfig.h"
#include "core/cloud/AccountStatus.h"
#include "core/cloud/EdgeError.h"
#include "core/cloud/TokenStoring.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lumavert {

// The body of one writing-tools request on the account.
struct ImproveBody
{
    QString text;
    QString action;
    std::optional<QString> p1;
    std::optional<QString> p2;
    QString engine = QStringLiteral("next");
    std::optional<QStringList> skipped;
    std::optional<QString> app;
    std::optional<QString> screen;

    bool operator==(const ImproveBody&) const = default;
    // Absent members are left out, never written as null.
    QJsonObject toJson() const;
};

struct ImproveResult
{
    QString result;
    std::optional<QString> engine;
    bool operator==(const ImproveResult&) const = default;
};

struct SpeakResult
{
    QString intent;
    QString text;
    QString spoken;
    bool operator==(const SpeakResult&) const = default;
};

// The only client of the maker's edge server: sign-in, the account's tokens, and the account's
// speech and writing requests. Lives on the thread that made it; its state (the held pair, the
// refresh in flight) is touched only there, so it needs no lock. Tokens never reach a log line,
// an error text or a file: they live in memory and in the token store.
class EdgeClient : public QObject
{
    Q_OBJECT

public:
    // A request that gave no answer: an edge error, or the caller's own cancellation.
    struct Failure
    {
        std::optional<EdgeError> error;

        Failure(EdgeError error)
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
    using Identity = QList<QPair<QByteArray, QByteArray>>;

    EdgeClient(AccountConfig config, std::shared_ptr<TokenStoring> tokens, Identity identity,
        Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~EdgeClient() override;

    bool isSignedIn() const { return m_current.has_value(); }
    std::optional<QString> email() const;

    // Exchanges an identity-toolkit ID token for the account's tokens, then loads the account.
    // Signed in from the moment the tokens arrive, even when the load then fails.
    QCoro::Task<Result<AccountStatus>> signIn(QString firebaseIDToken, CancelToken cancel = {});
    QCoro::Task<Result<AccountStatus>> loadAccount(CancelToken cancel = {});
    // Always ends signed out; the server is told when a pair was held.
    QCoro::Task<void> signOut();
    QCoro::Task<Result<void>> deleteAccount(CancelToken cancel = {});
    QCoro::Task<Result<ImproveResult>> improve(
        ImproveBody body, SendScope scope = {}, CancelToken cancel = {});
    // `fields`: extra form fields; empty values are not sent, the rest go in name order.
    QCoro::Task<Result<SpeakResult>> speak(QByteArray audio, QString mimeType,
        QMap<QString, QString> fields, SendScope scope = {}, CancelToken cancel = {});

    // The six identity headers every request carries.
    static Identity identityHeaders(const QString& bundleID, const QString& version,
        const QString& build, const QTimeZone& zone = QTimeZone::systemTimeZone(),
        const QLocale& locale = QLocale());
    // The locale's two- or three-letter language code; "en" when it names no language.
    static QString languageCode(const QLocale& locale);

    static tl::expected<QJsonObject, EdgeError> unwrapEnvelope(
        int status, const std::optional<QJsonObject>& answer);
    static std::optional<QString> errorCode(const std::optional<QJsonObject>& answer);
    static void appendFormPart(const QString& name, const QByteArray& bytes,
        const std::optional<QString>& fileName, const std::optional<QString>& contentType,
        QByteArray& body, const QString& boundary);
    // "lumavert-" and a new upper-case UUID.
    static QString newBoundary();

    // The deadline of one HTTP exchange, measured on the client's clock.
    static constexpr int exchangeSeconds = 60;
    // The idle limit of the client's own network session.
    static constexpr int sessionSeconds = 75;

private:
    struct Answer
    {
        int status = 0;
        std::optional<QJsonObject> json;
    };
    using PairResult = Result<TokenPair>;

    QCoro::Task<Result<Answer>> exchange(QString path, QByteArray method,
        std::optional<QByteArray> body, std::optional<QByteArray> contentType,
        std::optional<QString> bearer, CancelToken cancel);
    QCoro::Task<Result<QJsonObject>> send(QString path, QByteArray method,
        std::optional<QByteArray> body, std::optional<QByteArray> contentType, bool authorized,
        SendScope scope, CancelToken cancel);
    QCoro::Task<PairResult> pairAfterRefusal(QString refused, quint64 generation);
    QCoro::Task<PairResult> refresh(QString refreshToken, quint64 generation);
    void forgetTokens();
    void hold(const TokenPair& pair);
    // A new account from now on: what was asked for the one before is never applied.
    void beginGeneration();
    // A server's message with any credential this client knows replaced by "<private>".
    EdgeError scrubbed(EdgeError error, const QStringList& extra = {}) const;

    AccountConfig m_config;
    std::shared_ptr<TokenStoring> m_tokens;
    Identity m_identity;
    Clock& m_clock;
    QNetworkAccessManager* m_network = nullptr;
    std::optional<TokenPair> m_current;
    std::optional<SharedTask<PairResult>> m_refreshTask;
    // Counts sign-ins and sign-outs, so an answer that arrives after either is known to belong
    // to the account that was held when its request went out.
    quint64 m_generation = 0;
    bool m_closing = false;
};

} // namespace lumavert
