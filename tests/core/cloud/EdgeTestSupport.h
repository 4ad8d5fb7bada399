#pragma once

#include "core/cloud/EdgeClient.h"
#include "core/cloud/KeychainTokenStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeEdgeServer.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <QLoggingCategory>
#include <QNetworkProxy>

#include <gtest/gtest.h>

namespace lumavert {

inline void PrintTo(const EdgeError& error, std::ostream* out)
{
    *out << error.caseName().toStdString();
    if (error.serverMessage())
        *out << " \"" << error.serverMessage()->toStdString() << "\"";
}

inline void PrintTo(const EdgeClient::Failure& failure, std::ostream* out)
{
    if (failure.isCancelled())
        *out << "cancelled";
    else
        PrintTo(*failure.error, out);
}

} // namespace lumavert

namespace lumavert::test {

// Distinctive credentials: none of them may ever show up in a log line or an error text.
inline const QString kAccess = QStringLiteral("edgeACCESS-7d41c0-secret");
inline const QString kRefresh = QStringLiteral("edgeREFRESH-93be2a-secret");
inline const QString kNewAccess = QStringLiteral("edgeACCESS2-0ff1ce-secret");
inline const QString kNewRefresh = QStringLiteral("edgeREFRESH2-c0ffee-secret");
inline const QString kFirebaseToken = QStringLiteral("firebaseIDTOKEN-5ca1ab-secret");
inline const QString kService = QStringLiteral("ai.lumavert.test.account");

inline QStringList secrets()
{
    return { kAccess, kRefresh, kNewAccess, kNewRefresh, kFirebaseToken };
}

inline TokenPair signedInPair(std::optional<QDateTime> expires = std::nullopt)
{
    return TokenPair { QStringLiteral("user-1"), kAccess, kRefresh, expires,
        QStringLiteral("ada@example.org") };
}

// Runs a task without a value to its end, turning the event loop meanwhile.
inline void finish(QCoro::Task<void>&& task)
{
    auto done = std::make_shared<bool>(false);
    auto runner = [](QCoro::Task<void> inner, std::shared_ptr<bool> ended) -> QCoro::Task<void> {
        co_await inner;
        *ended = true;
    }(std::move(task), done);
    EXPECT_TRUE(spinUntil([&] { return *done; })) << "the task did not finish";
}

// An edge client on a fake clock and an in-memory keyring, talking to a fake edge server with
// no proxy in between. Every log line written meanwhile is checked for credentials at the end.
class EdgeFixture : public ::testing::Test
{
protected:
    EdgeFixture()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.*=true"));
        SecretStore::install(keyring);
    }
    ~EdgeFixture() override
    {
        client.reset();
        for (const QString& line : logs.lines()) {
            for (const QString& secret : secrets())
                EXPECT_FALSE(line.contains(secret))
                    << "a credential was logged: " << line.toStdString();
        }
        SecretStore::install(nullptr);
    }

    // A client that starts with whatever the store holds.
    EdgeClient& makeClient()
    {
        AccountConfig config { QStringLiteral("api-key"), QStringLiteral("ai.lumavert.mac"),
            server.endpoint() };
        client = std::make_unique<EdgeClient>(config, store,
            EdgeClient::identityHeaders(
                QStringLiteral("ai.lumavert.mac"), QStringLiteral("1.4.0"), QStringLiteral("812")),
            clock);
        return *client;
    }
    EdgeClient& signedInClient()
    {
        store->save(signedInPair());
        return makeClient();
    }

    // Turns the event loop until the server has seen `count` requests.
    bool waitForRequests(int count)
    {
        return spinUntil([&] { return server.requests().size() >= count; });
    }

    LogLines logs;
    FakeClock clock;
    FakeEdgeServer server;
    std::shared_ptr<FakeSecretStore> keyring = std::make_shared<FakeSecretStore>();
    std::shared_ptr<KeychainTokenStore> store = std::make_shared<KeychainTokenStore>(kService);
    std::unique_ptr<EdgeClient> client;
};

} // namespace lumavert::test
