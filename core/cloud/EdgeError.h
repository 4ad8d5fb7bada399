#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// Why an edge-server request failed; `message()` is the sentence the user sees.
class EdgeError
{
public:
    enum class Case {
        // The server refused or answered something unusable.
        server,
        // No usable tokens: not signed in, or the server no longer accepts them.
        signedOut,
        accountDeleted,
        // The request did not reach the server.
        offline,
    };

    explicit EdgeError(Case kind)
        : m_case(kind)
    {
    }
    // `message`: the server's error message, or a short note of the client. Never a token.
    static EdgeError server(int status, std::optional<QString> message = std::nullopt)
    {
        EdgeError error(Case::server);
        error.m_status = status;
        error.m_message = std::move(message);
        return error;
    }
    static EdgeError signedOut() { return EdgeError(Case::signedOut); }
    static EdgeError accountDeleted() { return EdgeError(Case::accountDeleted); }
    static EdgeError offline() { return EdgeError(Case::offline); }

    Case kind() const { return m_case; }
    // The HTTP status of `server` (0 otherwise).
    int status() const { return m_status; }
    const std::optional<QString>& serverMessage() const { return m_message; }

    QString message() const;
    // "server(502)", "signedOut"…; for logs.
    QString caseName() const;

    bool operator==(const EdgeError&) const = default;

private:
    Case m_case;
    int m_status = 0;
    std::optional<QString> m_message;
};

} // namespace lumavert
