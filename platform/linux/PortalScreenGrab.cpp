#include "platform/linux/PortalScreenGrab.h"

#include "base/HandOver.h"
#include "platform/UserDefaults.h"
#include "platform/linux/DesktopPortal.h"

#include <QCoreApplication>
#include <QDBusError>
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

} // namespace

struct PortalScreenGrab::State
{
    std::atomic<bool> refused { false };
    std::atomic<bool> unanswered { false };
    // The desktop has said yes to a picture, in this run or, remembered, an earlier one.
    std::atomic<bool> granted { false };
};

namespace {

// One Screenshot request, from the call to its Response, on the grab's own thread.
class ScreenshotRequest final : public QObject
{
public:
    using Answer = std::optional<QString>;
    using State = PortalScreenGrab::State;

    ScreenshotRequest(
        QDBusConnection bus, std::function<void(Answer)> onAnswer, std::shared_ptr<State> state)
        : m_bus(std::move(bus))
        , m_answered(std::move(onAnswer))
        , m_state(std::move(state))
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
                if (reply.error().type() == QDBusError::AccessDenied)
                    refuse();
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
            // 1: the user said no; 2: the desktop did, or its question went unanswered.
            refuse();
            finish(std::nullopt);
            return;
        }
        m_state->granted = true;
        const QUrl uri(m_response.results.value(QStringLiteral("uri")).toString());
        finish(uri.isLocalFile() ? std::optional(uri.toLocalFile()) : std::nullopt);
    }

    void refuse()
    {
        m_state->granted = false;
        if (!m_state->refused.exchange(true))
            qCWarning(lcPortalGrab) << "screenshot portal: refused; not asked again";
    }

    void finish(Answer answer)
    {
        if (m_done)
            return;
        m_done = true;
        m_answered(std::move(answer));
        deleteLater();
    }

    QDBusConnection m_bus;
    std::function<void(Answer)> m_answered;
    std::shared_ptr<State> m_state;
    DesktopPortal::Response m_response;
    QString m_handle;
    bool m_done = false;
};

QRect desktopGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

// For a desktop that asks first: its yes, so that a later run takes pictures without asking.
void remember(bool granted)
{
    const auto defaults = UserDefaults::standard();
    if (granted)
        defaults->set(QString::fromLatin1(PortalScreenGrab::grantedKey), true);
    else
        defaults->remove(QString::fromLatin1(PortalScreenGrab::grantedKey));
}

} // namespace

PortalScreenGrab::PortalScreenGrab(
    QDBusConnection bus, std::chrono::milliseconds timeout, bool asksFirst)
    : m_bus(std::move(bus))
    , m_timeout(timeout)
    , m_asksFirst(asksFirst)
    , m_state(std::make_shared<State>())
{
    if (m_asksFirst) {
        const auto known = UserDefaults::standard()->object(QString::fromLatin1(grantedKey));
        m_state->granted = known && known->toBool();
    }
}

bool PortalScreenGrab::permitted() const
{
    if (m_state->unanswered || m_state->refused)
        return false;
    return !m_asksFirst || m_state->granted;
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

void PortalScreenGrab::startThread()
{
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("ai.lumavert.mac.screenshot"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    markEnd(m_thread);
    m_thread->start();
}

std::optional<QString> PortalScreenGrab::takeScreenshot()
{
    if (!m_bus.isConnected() || !permitted())
        return std::nullopt;
    startThread();
    auto promise = std::make_shared<std::promise<ScreenshotRequest::Answer>>();
    std::future<ScreenshotRequest::Answer> answer = promise->get_future();
    runOn(m_context, [bus = m_bus, promise, state = m_state]() mutable {
        // Deletes itself once answered; a late answer still ends it.
        new ScreenshotRequest(
            std::move(bus),
            [promise](ScreenshotRequest::Answer file) { promise->set_value(std::move(file)); },
            std::move(state));
    });
    if (answer.wait_for(m_timeout) != std::future_status::ready) {
        // Each later picture would hold the application up as long.
        m_state->unanswered = true;
        qCWarning(lcPortalGrab) << "screenshot portal: no answer in time; not asked again";
        return std::nullopt;
    }
    const bool refused = m_state->refused;
    if (m_asksFirst && refused)
        remember(false);
    return answer.get();
}

void PortalScreenGrab::askPermission(std::function<void(bool)> done)
{
    if (!m_bus.isConnected()) {
        if (done)
            done(permitted());
        return;
    }
    m_state->refused = false;
    m_state->unanswered = false;
    startThread();
    const bool asksFirst = m_asksFirst;
    // The answer comes back to the main thread; a backend gone meanwhile takes it with it.
    const std::weak_ptr<State> alive = m_state;
    auto answered = [alive, asksFirst, done = std::move(done)](ScreenshotRequest::Answer file) {
        // The picture was only the question's: it does not stay on disk.
        if (file)
            QFile::remove(*file);
        QObject* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [alive, asksFirst, done] {
                const std::shared_ptr<State> state = alive.lock();
                if (!state)
                    return;
                if (asksFirst)
                    remember(state->granted);
                const bool permitted = !state->refused && (!asksFirst || state->granted);
                qCInfo(lcPortalGrab) << "screenshot portal: asked;"
                                     << (permitted ? "pictures allowed" : "no pictures");
                if (done)
                    done(permitted);
            },
            Qt::QueuedConnection);
    };
    runOn(m_context, [bus = m_bus, answered = std::move(answered), state = m_state]() mutable {
        new ScreenshotRequest(std::move(bus), std::move(answered), std::move(state));
    });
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
