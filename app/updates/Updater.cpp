#include "app/updates/Updater.h"
#include "base/SaveFile.h"

#include "app/updates/UpdateFeedConfig.h"
#include "app/updates/UpdateSignature.h"
#include "base/Log.h"
#include "base/Text.h"
#include "core/foundation/ReleaseInfo.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <qcoro/qcoronetworkreply.h>

namespace lumavert {
namespace {

constexpr int transferTimeoutMs = 120000;

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

// The file name the package is kept under: the download's own name, reduced to safe letters.
QString packageFileName(const QUrl& url)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._+-]"));
    QString name = url.fileName();
    name.replace(unsafe, QStringLiteral("_"));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("lumavert-update") : name;
}

bool openWithPackageInstaller(const QString& path)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    qCWarning(Log::session).noquote() << "no program opens the update package";
    return false;
}

} // namespace

Updater::Updater(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? *m_options.clock : Clock::system())
{
    if (!m_options.defaults)
        m_options.defaults = UserDefaults::standard();
    m_feedAddress = m_options.feedAddress;
    std::optional<QString> key = m_options.publicKey;
    if (m_options.useBuildConfiguration) {
        if (!m_feedAddress)
            m_feedAddress = UpdateFeedConfig::feedAddress();
        if (!key)
            key = UpdateFeedConfig::publicKey();
    }
    if (ReleaseInfo::updatesConfigured(m_feedAddress, key)) {
        m_feedAddress = Text::trimSpacesAndTabs(*m_feedAddress);
        m_publicKey = UpdateSignature::publicKeyFromBase64(Text::trimSpacesAndTabs(*key));
    } else {
        m_feedAddress.reset();
    }
    m_currentBuild = m_options.currentBuild.value_or(ReleaseInfo::current().build.toLongLong());
    m_network = m_options.network;
    if (!m_network) {
        auto* network = new QNetworkAccessManager(this);
        network->setStrictTransportSecurityEnabled(true);
        m_network = network;
    }
}

Updater::~Updater()
{
    // The schedule's wait would otherwise hold its coroutine for ever.
    m_scheduleWait.cancel();
}

Updater& Updater::shared()
{
    static Updater* instance = new Updater(Options {});
    return *instance;
}

void Updater::setActivitySource(std::function<UpdatePrompt::Activity()> activity)
{
    m_activity = std::move(activity);
}

UpdatePrompt::Activity Updater::activity() const
{
    return m_activity ? m_activity() : UpdatePrompt::Activity {};
}

void Updater::start()
{
    if (m_started || !m_feedAddress || !m_publicKey)
        return;
    m_started = true;
    emit started();
    runSchedule();
}

QCoro::Task<> Updater::runSchedule()
{
    QPointer<Updater> self(this);
    bool checkNow = m_options.checkAtStart;
    while (self) {
        if (checkNow)
            co_await checkForUpdates(false);
        checkNow = true;
        if (!self)
            co_return;
        const CancelToken wait = m_scheduleWait;
        if (!co_await m_clock.sleep(m_options.checkInterval, wait) || wait.isCancelled())
            co_return;
    }
}

QCoro::Task<tl::expected<QByteArray, Updater::CheckError>> Updater::fetch(QUrl url, qint64 limit)
{
    QNetworkRequest request(url);
    // A redirect may never leave https.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    if (m_options.ssl)
        request.setSslConfiguration(*m_options.ssl);
    QNetworkReply* reply = m_network->get(request);
    connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64) {
            if (received > limit)
                reply->abort();
        });
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError || !isHttps(reply->url())) {
        qCWarning(Log::session).noquote()
            << "update download failed:" << url.toString(QUrl::RemoveQuery) << reply->errorString();
        co_return tl::make_unexpected(CheckError::network);
    }
    const QByteArray body = reply->readAll();
    if (body.size() > limit)
        co_return tl::make_unexpected(CheckError::network);
    co_return body;
}

QCoro::Task<tl::expected<Updater::CheckOutcome, Updater::CheckError>> Updater::checkForUpdates(
    bool userInitiated)
{
    if (!m_started)
        co_return tl::make_unexpected(CheckError::notStarted);
    if (userInitiated)
        setUpdateWaiting(false);
    QPointer<Updater> self(this);
    const QUrl feedUrl(*m_feedAddress);
    const QByteArray key = *m_publicKey;

    const auto feedText = co_await fetch(feedUrl, feedByteLimit);
    if (!self)
        co_return tl::make_unexpected(CheckError::notStarted);
    if (!feedText)
        co_return tl::make_unexpected(feedText.error());
    const auto signatureText
        = co_await fetch(QUrl(feedUrl.toString() + QStringLiteral(".sig")), 1024);
    if (!self)
        co_return tl::make_unexpected(CheckError::notStarted);
    if (!signatureText)
        co_return tl::make_unexpected(signatureText.error());
    const auto feedSignature = UpdateSignature::signatureFromBase64(*signatureText);
    if (!feedSignature || !UpdateSignature::verify(*feedText, *feedSignature, key)) {
        qCWarning(Log::session).noquote() << "update feed signature does not match; ignored";
        co_return tl::make_unexpected(CheckError::feedSignature);
    }

    const auto feed = UpdateFeed::parse(*feedText);
    if (!feed)
        co_return tl::make_unexpected(CheckError::feedFormat);
    // A build whose install has begun counts as the running one.
    const auto item = feed->newerThan(std::max(m_currentBuild, m_installedBuild));
    if (!item) {
        const bool insecureOnly = std::any_of(
            feed->items.begin(), feed->items.end(), [this](const UpdateFeed::Item& i) {
                return i.build > std::max(m_currentBuild, m_installedBuild);
            });
        if (insecureOnly)
            co_return tl::make_unexpected(CheckError::insecureDownload);
        co_return CheckOutcome::upToDate;
    }
    if (m_ready && m_ready->build == item->build && m_installNow)
        co_return CheckOutcome::held;

    const auto package = co_await fetch(item->url, downloadByteLimit);
    if (!self)
        co_return tl::make_unexpected(CheckError::notStarted);
    if (!package)
        co_return tl::make_unexpected(package.error());
    const auto packageSignature = UpdateSignature::signatureFromBase64(item->signature);
    if (!packageSignature || !UpdateSignature::verify(*package, *packageSignature, key)) {
        qCWarning(Log::session).noquote()
            << "update package signature does not match; build" << item->build << "ignored";
        co_return tl::make_unexpected(CheckError::downloadSignature);
    }
    const auto path = keep(*package, item->url);
    if (!path)
        co_return tl::make_unexpected(path.error());

    Ready update { item->version, item->build, std::nullopt };
    if (!item->notes.isEmpty())
        update.notes = item->notes.join(QStringLiteral("\n\n"));
    auto install = m_options.install ? m_options.install : openWithPackageInstaller;
    holdReady(update, [install, path = *path] { return install(path); });
    co_return CheckOutcome::held;
}

QString Updater::downloadFolder() const
{
    if (!m_options.downloadFolder.isEmpty())
        return m_options.downloadFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/ai.lumavert.mac/updates");
}

tl::expected<QString, Updater::CheckError> Updater::keep(
    const QByteArray& package, const QUrl& url) const
{
    const QString folder = downloadFolder();
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return tl::make_unexpected(CheckError::storage);
    const QString path = folder + QLatin1Char('/') + packageFileName(url);
    QSaveFile file(path);
    if (!openToSave(file) || file.write(package) != package.size() || !file.commit())
        return tl::make_unexpected(CheckError::storage);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void Updater::holdReady(const Ready& update, std::function<bool()> install)
{
    m_ready = update;
    m_installNow = std::move(install);
    savePendingUpdate(*m_options.defaults, update);
    emit readyChanged();
    emit updateHeld();
}

void Updater::installReady()
{
    if (m_ready && m_ready->build <= m_installedBuild)
        return;
    if (m_ready && m_installNow) {
        savePendingUpdate(*m_options.defaults, m_ready);
        // One wait per update: pressing again while it waits adds nothing.
        if (m_waitingFor == m_ready)
            return;
        m_waitingFor = m_ready;
        installWhenQuiet(*m_ready);
        return;
    }
    setUpdateWaiting(false);
    if (m_started)
        checkForUpdates(true);
}

QCoro::Task<> Updater::installWhenQuiet(Ready update)
{
    QPointer<Updater> self(this);
    while (true) {
        if (UpdatePrompt::isQuiet(activity(), m_clock.now()))
            break;
        co_await m_clock.sleep(quietPoll);
        if (!self)
            co_return;
    }
    m_waitingFor.reset();
    // A newer update arrived meanwhile: the user asks again for that one.
    if (m_ready != update || !m_installNow)
        co_return;
    // Once the installer has taken the build it is never handed over or fetched again; a
    // refusal keeps the package held for the next try.
    if (!m_installNow()) {
        qCWarning(Log::session).noquote() << "the installer did not take build" << update.build;
        emit installFailed();
        co_return;
    }
    m_installNow = nullptr;
    m_installedBuild = update.build;
    ++m_installsRun;
}

void Updater::setUpdateWaiting(bool waiting)
{
    if (m_updateWaiting == waiting)
        return;
    m_updateWaiting = waiting;
    emit updateWaitingChanged();
}

std::optional<Updater::Ready> Updater::loadPendingUpdate(const UserDefaults& defaults)
{
    const auto record = defaults.dictionary(QString::fromLatin1(pendingKey));
    if (!record)
        return std::nullopt;
    const QVariant version = record->value(QStringLiteral("version"));
    const QVariant build = record->value(QStringLiteral("build"));
    if (version.typeId() != QMetaType::QString || build.typeId() != QMetaType::LongLong)
        return std::nullopt;
    Ready ready { version.toString(), build.toLongLong(), std::nullopt };
    const QVariant notes = record->value(QStringLiteral("notes"));
    if (notes.typeId() == QMetaType::QString && !notes.toString().isEmpty())
        ready.notes = notes.toString();
    return ready;
}

void Updater::savePendingUpdate(UserDefaults& defaults, const std::optional<Ready>& ready)
{
    const QString key = QString::fromLatin1(pendingKey);
    if (!ready) {
        defaults.remove(key);
        return;
    }
    defaults.set(key,
        QVariantMap { { QStringLiteral("version"), ready->version },
            { QStringLiteral("build"), ready->build },
            { QStringLiteral("notes"), ready->notes.value_or(QString()) } });
}

} // namespace lumavert
