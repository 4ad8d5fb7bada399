#pragma once

#include "base/SecretBytes.h"
#include "core/cloud/LiveTransport.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace lumavert {

// The live transport over a web socket to the Gemini live endpoint. The API key travels only in
// the handshake header "x-goog-api-key", never in the address or a log, written from wiped pages
// by our own web socket client (platform/WebSocketConnection: the key requests' TLS, trust and
// proxy handling). Lives on the thread that made it; no cache, no cookies.
class WebSocketTransport final : public LiveTransport
{
public:
    using ApiKey = std::function<QString()>;
    using SecretKey = std::function<std::optional<SecretBytes>()>;

    // The largest message or frame taken from the server.
    static constexpr quint64 maxIncomingBytes = 8 * 1024 * 1024;

    static constexpr const char* livePath
        = "/ws/google.ai.generativelanguage.v1beta.GenerativeService.BidiGenerateContent";
    // wss://generativelanguage.googleapis.com + livePath
    static QUrl endpoint();
    // The live address beside a REST endpoint: http → ws, https → wss, same host and port.
    static QUrl endpointFor(const QUrl& restEndpoint);
    // From the "endpointOverride" setting when it holds an http(s) address, else `endpoint()`.
    static QUrl configuredEndpoint();

    // `apiKey` is called at connect; without an address the configured one is used. The text
    // form stays for callers that hold the key as text.
    explicit WebSocketTransport(ApiKey apiKey, std::optional<QUrl> address = std::nullopt);
    explicit WebSocketTransport(SecretKey apiKey, std::optional<QUrl> address = std::nullopt);
    ~WebSocketTransport() override;

    QUrl address() const { return m_address; }

    QString host() const override;
    QCoro::Task<tl::expected<void, LiveTransportError>> connect() override;
    QCoro::Task<tl::expected<void, LiveTransportError>> send(QByteArray message) override;
    QCoro::Task<tl::expected<QByteArray, LiveTransportError>> receive() override;
    void close() override;

    std::optional<QString> closeDescription() const override;

    struct Channel;

private:
    SecretKey m_apiKey;
    QUrl m_address;
    std::shared_ptr<Channel> m_channel;
};

} // namespace lumavert
