#pragma once

#include "tests/support/FakeHttpServer.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace lumavert::test {

// A stand-in for the maker's edge server on loopback: scripted answers per path in the
// server's envelope, recorded requests, and optionally a gate that refuses every authorized
// request whose bearer token is not the one it currently accepts (as the real server does once
// an access token has been replaced).
class FakeEdgeServer : public FakeHttpServer
{
    Q_OBJECT

public:
    static constexpr const char* signInPath = "/v1/auth/firebase";
    static constexpr const char* startupPath = "/v1/device/startup";
    static constexpr const char* loadPath = "/v1/account/load";
    static constexpr const char* logoutPath = "/v1/auth/logout";
    static constexpr const char* accountPath = "/v1/account";
    static constexpr const char* improvePath = "/v1/improve";
    static constexpr const char* speakPath = "/v1/voice/speak";
    static constexpr const char* refreshPath = "/v1/account/refresh_token";

    // {"success": true, "data": data}
    static Answer ok(const QJsonObject& data = {});
    // {"success": false, "error": {"code", "message"}}; absent parts are left out.
    static Answer refusal(int status, const std::optional<QString>& code = std::nullopt,
        const std::optional<QString>& message = std::nullopt);
    // The data of a sign-in or refresh answer.
    static QJsonObject tokens(const QString& access, const QString& refresh,
        const std::optional<QString>& userID = std::nullopt);

    // From now on, authorized paths answer 401 unless the bearer is `access`; nothing switches
    // the gate off.
    void acceptOnly(const std::optional<QString>& access);

    // The bearer token of a request, without "Bearer "; empty when none was sent.
    static QString bearer(const Request& request);
    // The parts of a multipart body by name, in order.
    struct Part
    {
        QByteArray name;
        QByteArray fileName;
        QByteArray contentType;
        QByteArray bytes;
    };
    static QList<Part> parts(const Request& request);

private:
    std::optional<QString> m_accepted;
};

} // namespace lumavert::test
