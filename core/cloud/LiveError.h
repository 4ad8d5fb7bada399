#pragma once

#include <QString>

namespace lumavert {

// What can go wrong while a live session opens. The transport also answers `setupTimedOut` when
// it is asked to move a message before it was connected.
class LiveError
{
public:
    enum class Case { refused, setupTimedOut };

    // The server answered the setup with an error; the message is the server's.
    static LiveError refused(const QString& message) { return LiveError(Case::refused, message); }
    static LiveError setupTimedOut() { return LiveError(Case::setupTimedOut, {}); }

    Case kind() const { return m_case; }
    const QString& message() const { return m_message; }
    // The error as log lines and reason texts show it: "setupTimedOut", "refused(\"…\")".
    QString description() const
    {
        if (m_case == Case::setupTimedOut)
            return QStringLiteral("setupTimedOut");
        return QStringLiteral("refused(\"%1\")").arg(m_message);
    }

    bool operator==(const LiveError&) const = default;

private:
    LiveError(Case kind, QString message)
        : m_case(kind)
        , m_message(std::move(message))
    {
    }

    Case m_case;
    QString m_message;
};

} // namespace lumavert
