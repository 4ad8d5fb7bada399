#pragma once

#include "app/updates/UpdateFeed.h"
#include "base/CancelToken.h"
#include "core/foundation/UpdatePrompt.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <tl/expected.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lumavert {

// Updates from a signed feed. Off unless the build names an https feed and a public key. The
// feed and every download carry detached Ed25519 signatures that are checked against the
// built-in key before anything is kept; only a build newer than the running one is offered.
// A verified download is held and installed when the user asks and is not busy.
class Updater final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool updateWaiting READ updateWaiting NOTIFY updateWaitingChanged)

public:
    // A downloaded update, or the running build. Notes are plain text, never markup.
    struct Ready
    {
        QString version;
        qint64 build = 0;
        std::optional<QString> notes;
        bool operator==(const Ready&) const = default;
    };

    struct Options
    {
        // Nothing: the build's own.
        std::optional<QString> feedAddress;
        std::optional<QString> publicKey;
        bool useBuildConfiguration = true;
        // Nothing: the running build's number.
        std::optional<qint64> currentBuild;
        std::shared_ptr<UserDefaults> defaults;
        Clock* clock = nullptr;
        // Not owned; nothing: one of the updater's own.
        QNetworkAccessManager* network = nullptr;
        std::optional<QSslConfiguration> ssl;
        // Where verified downloads are kept; empty: a private folder in the user's cache.
        QString downloadFolder;
        // Hands a verified package to an installer, true when it took it; empty: the desktop's
        // package installer opens it.
        std::function<bool(const QString& packagePath)> install;
        std::chrono::milliseconds checkInterval { std::chrono::hours(24) };
        // Whether start() checks at once or waits one interval first.
        bool checkAtStart = true;
    };

    enum class CheckError {
        notStarted,
        network,
        feedSignature,
        feedFormat,
        insecureDownload,
        downloadSignature,
        storage,
    };
    enum class CheckOutcome { upToDate, held };

    static constexpr const char* pendingKey = "updatePending";
    static constexpr qint64 feedByteLimit = 1 << 20;
    static constexpr qint64 downloadByteLimit = qint64(512) << 20;
    static constexpr std::chrono::milliseconds quietPoll { 500 };

    explicit Updater(Options options, QObject* parent = nullptr);
    ~Updater() override;

    static Updater& shared();

    // Once per process; does nothing when updates are off or it already ran.
    void start();
    bool isStarted() const { return m_started; }
    QCoro::Task<tl::expected<CheckOutcome, CheckError>> checkForUpdates(bool userInitiated);
    // "Install now": waits for a quiet moment, then installs the held update, once.
    void installReady();

    std::optional<Ready> ready() const { return m_ready; }
    bool updateWaiting() const { return m_updateWaiting; }
    int installsRun() const { return m_installsRun; }

    // What the user is doing; installed by the launch wiring.
    void setActivitySource(std::function<UpdatePrompt::Activity()> activity);
    UpdatePrompt::Activity activity() const;

    static std::optional<Ready> loadPendingUpdate(const UserDefaults& defaults);
    static void savePendingUpdate(UserDefaults& defaults, const std::optional<Ready>& ready);

signals:
    // Once, when start() begins the schedule: the update card's launch bookkeeping runs.
    void started();
    void readyChanged();
    void updateWaitingChanged();
    // A verified update is held: the update card shows it.
    void updateHeld();
    // The installer did not take the held update; it stays held for another try.
    void installFailed();

private:
    QCoro::Task<tl::expected<QByteArray, CheckError>> fetch(QUrl url, qint64 limit);
    QCoro::Task<> runSchedule();
    QCoro::Task<> installWhenQuiet(Ready update);
    void holdReady(const Ready& update, std::function<bool()> install);
    void setUpdateWaiting(bool waiting);
    QString downloadFolder() const;
    tl::expected<QString, CheckError> keep(const QByteArray& package, const QUrl& url) const;

    Options m_options;
    std::optional<QString> m_feedAddress;
    std::optional<QByteArray> m_publicKey;
    qint64 m_currentBuild = 0;
    Clock& m_clock;
    CancelToken m_scheduleWait;
    QPointer<QNetworkAccessManager> m_network;
    std::function<UpdatePrompt::Activity()> m_activity;

    bool m_started = false;
    bool m_updateWaiting = false;
    std::optional<Ready> m_ready;
    std::function<bool()> m_installNow;
    // The update a quiet-moment wait is running for.
    std::optional<Ready> m_waitingFor;
    int m_installsRun = 0;
    qint64 m_installedBuild = 0;
};

} // namespace lumavert
