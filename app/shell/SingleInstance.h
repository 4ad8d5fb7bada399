#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;

namespace lumavert {

// One Lumavert per user. The first process owns a name on the session bus (or, without a bus, a
// local socket only its user can reach); a later launch hands its arguments to the first and
// quits before it builds anything.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Role { primary, secondary };

    struct Options
    {
        // The bus name and the socket's file name.
        QString name = QStringLiteral("ai.lumavert.mac");
        // Nothing: the session bus when one is reachable, else the socket.
        std::optional<QDBusConnection> bus;
        bool useBus = true;
        // Folder of the socket; empty: the user's runtime folder, else a private folder of
        // the user's in the temporary folder.
        QString socketFolder;
    };

    explicit SingleInstance(Options options, QObject* parent = nullptr);
    SingleInstance();
    ~SingleInstance() override;

    // Becomes the instance, or forwards `arguments` to the one that runs. A secondary logs the
    // quitting line and should exit at once.
    Role claim(const QStringList& arguments);
    // How this instance was reached: "bus", "socket" or empty before claim().
    QString channel() const { return m_channel; }
    // Empty when no folder only this user can enter can be had.
    QString socketPath() const;

    // Relative file paths become absolute against `workingDirectory` (the first instance runs in
    // another folder); URLs and options pass unchanged.
    static QStringList forwardableArguments(
        const QStringList& arguments, const QString& workingDirectory);

    // Any program of the user's session may call, with any number of arguments: what one call
    // carries is taken once each, in order, up to these bounds; the rest is dropped and logged.
    static constexpr qsizetype maxForwardedArguments = 64;
    static constexpr qsizetype maxForwardedCharacters = 256 * 1024;
    static QStringList receivable(const QStringList& arguments);

    static constexpr const char* objectPath = "/ai/lumavert/mac/Instance";
    static constexpr const char* interfaceName = "ai.lumavert.mac.Instance";

signals:
    // Arguments another launch handed over, already made absolute.
    void argumentsReceived(const QStringList& arguments);

private:
    std::optional<Role> claimOnBus(QDBusConnection bus, const QStringList& arguments);
    Role claimOnSocket(const QStringList& arguments);
    void acceptSocketClients();

    Options m_options;
    QString m_channel;
    std::unique_ptr<QObject> m_adaptor;
    std::optional<QDBusConnection> m_bus;
    QLocalServer* m_server = nullptr;
};

} // namespace lumavert
