#pragma once

#include "tests/support/FakeHttpServer.h"

#include <QString>

namespace lumavert::test {

// A stand-in for the identity toolkit's REST interface on loopback, with scripted answers to its
// sign-in method and every request recorded.
class FakeIdentityToolkitServer : public FakeHttpServer
{
    Q_OBJECT

public:
    static constexpr const char* signInPath = "/v1/accounts:signInWithIdp";

    // The version-1 base address to hand to the client: "http://127.0.0.1:<port>/v1/".
    QUrl v1Endpoint() const;

    static Answer idToken(const QString& token);
    // {"error": {"code": status, "message": message}}
    static Answer error(int status, const QString& message);
};

} // namespace lumavert::test
