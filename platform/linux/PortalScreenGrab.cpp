#include "platform/linux/PortalScreenGrab.h"

#include "core/base/HandOver.h"
#include "platform/linux/DesktopPortal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QScreen>
#include <QThread>
#include <QUrl>

#include <cmath>
#include <future>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcPortalGrab, "ai.lumavert.mac.session")

const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");

// One Screenshot request, from the call to its Response, on the grab's own thread.
class ScreenshotRequest final : public QObject
{
public:
    using Answer = std::optional<QString>;

    ScreenshotRequest(QDBusConnection bus, std::shared_ptr<std::promise<Answer>> promise)
        : m_bus(std::move(bus))
        , m_promise(std::move(promise))
    {
        const QString token
            = QStringLiteral("lumavert_shot%1").arg(QRandomGenerator::global()->generate());
        m_handle = DesktopPortal::requestPath(m_bus, token);
        m_bus.connect(DesktopPortal::service, m_handle, DesktopPortal::requestInterface,
            QStringLiteral("Response"), &m_response, SLOT(take(uint, QVariantMap)));
        connect(&m_response, &DesktopPortal::Response::arrived, this, [this] { answered(); });

        QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortal::service,
            DesktopPortal::path, screenshotInterface, QStringLiteral("Screenshot"));
        call << QString()
             << QVariantMap { { QStringLiteral("handle_token"), token },
                    { QStringLiteral("interactive"), false }, { QStringLiteral("modal"), false } };
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            if (reply.isError()) {
                qCWarning(lcPortalGrab).noquote()
                    << "screenshot portal:" << reply.error().message();
                finish(std::nullopt);
            } else if (reply.value().path() != m_handle) {
                // Portals older than the handle token answer on a path of their own.
                m_bus.disconnect(DesktopPortal::service, m_handle, DesktopPortal::requestInterface,
                    QStringLiteral("Response"), &m_response, SLOT(take(uint, QVariantMap)));
                m_handle = reply.value().path();
                m_bus.connect(DesktopPortal::service, m_handle, DesktopPortal::requestInterface,
                    QStringLiteral("Response"), &m_response, SLOT(take(uint, QVariantMap)));
            }
        });
    }

    ~ScreenshotRequest() override
    {
        m_bus.disconnect(DesktopPortal::service, m_handle, DesktopPortal::requestInterface,
            QStringLiteral("Response"), &m_response, SLOT(take(uint, QVariantMap)));
    }

private:
    void answered()
    {
        if (m_response.code != 0) {
            finish(std::nullopt);
            return;
        }
        const QUrl uri(m_response.results.value(QStringLiteral("uri")).toString());
        finish(uri.isLocalFile() ? std::optional(uri.toLocalFile()) : std::nullopt);
    }

    void finish(Answer answer)
    {
        if (m_done)
            return;
        m_done = true;
        m_promise->set_value(std::move(answer));
        deleteLater();
    }

    QDBusConnection m_bus;
    std::shared_ptr<std::promise<Answer>> m_promise;
    DesktopPortal::Response m_response;
    QString m_handle;
    bool m_done = false;
};

QRect desktopGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

} // namespace

PortalScreenGrab::PortalScreenGrab(QDBusConnection bus, std::chrono::milliseconds timeout)
    : m_bus(std::move(bus))
    , m_timeout(timeout)
{
}

PortalScreenGrab::~PortalScreenGrab()
{
    if (!m_thread)
        return;
    m_thread->quit();
    waitForEnd(m_thread);
    delete m_context;
    delete m_thread;
}

std::optional<QImage> PortalScreenGrab::grab(const QRect& box, double scale)
{
    if (box.isEmpty() || scale <= 0)
        return std::nullopt;
    const std::optional<QString> file = takeScreenshot();
    if (!file)
        return std::nullopt;
    const QImage whole(*file);
    // The picture may show anything that was on screen: it does not stay on disk.
    QFile::remove(*file);
    if (whole.isNull())
        return std::nullopt;
    return cut(whole, desktopGeometry(), box, scale);
}

std::optional<QString> PortalScreenGrab::takeScreenshot()
{
    if (!m_bus.isConnected() || m_unanswered)
        return std::nullopt;
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("ai.lumavert.mac.screenshot"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        markEnd(m_thread);
        m_thread->start();
    }
    auto promise = std::make_shared<std::promise<ScreenshotRequest::Answer>>();
    std::future<ScreenshotRequest::Answer> answer = promise->get_future();
    runOn(m_context, [bus = m_bus, promise]() mutable {
        // Deletes itself once answered; a late answer still ends it.
        new ScreenshotRequest(std::move(bus), std::move(promise));
    });
    if (answer.wait_for(m_timeout) != std::future_status::ready) {
        // Each later picture would hold the application up as long.
        m_unanswered = true;
        qCWarning(lcPortalGrab) << "screenshot portal: no answer in time; not asked again";
        return std::nullopt;
    }
    return answer.get();
}

std::optional<QImage> PortalScreenGrab::cut(
    const QImage& whole, const QRect& desktop, const QRect& box, double scale)
{
    if (whole.isNull() || desktop.isEmpty() || box.isEmpty() || scale <= 0)
        return std::nullopt;
    const QRect onDesktop = box.intersected(desktop);
    if (onDesktop.isEmpty())
        return std::nullopt;
    const double ratioX = double(whole.width()) / desktop.width();
    const double ratioY = double(whole.height()) / desktop.height();
    const QRect source(int(std::floor((onDesktop.x() - desktop.x()) * ratioX)),
        int(std::floor((onDesktop.y() - desktop.y()) * ratioY)),
        int(std::ceil(onDesktop.width() * ratioX)), int(std::ceil(onDesktop.height() * ratioY)));
    QImage image
        = whole.copy(source.intersected(whole.rect())).convertToFormat(QImage::Format_RGB32);
    const QSize wanted(
        int(std::floor(onDesktop.width() * scale)), int(std::floor(onDesktop.height() * scale)));
    if (image.size() != wanted && !wanted.isEmpty())
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace lumavert
