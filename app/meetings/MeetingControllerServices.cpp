#include "app/meetings/MeetingControllerServices.h"

#include "app/context/AccessibilityWaker.h"
#include "base/Log.h"
#include "core/cloud/WebSocketTransport.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/MeetingCapture.h"
#include "core/meetings/MeetingNotesClient.h"

#include <QHostAddress>
#include <QTimer>

#include <future>

namespace lumavert::MeetingControllerServices {
namespace {

class RecordedCapture final : public MeetingController::Capture
{
public:
    explicit RecordedCapture(std::shared_ptr<MeetingCapture> capture)
        : m_capture(std::move(capture))
    {
    }

    tl::expected<void, QString> start(bool systemWanted) override
    {
        return m_capture->start(systemWanted);
    }
    void stop() override { m_capture->stop(); }
    float micLevel() const override { return m_capture->micLevel(); }
    float systemLevel() const override { return m_capture->systemLevel(); }
    bool micZero() const override { return m_capture->micAllZero(); }
    bool systemZero() const override { return m_capture->systemAllZero(); }
    bool micStale() const override { return m_capture->micStale(); }
    void reviveMicrophone() override { m_capture->rebuildMicIfStale(); }
    bool systemAudioHeard() const override { return m_capture->systemHeard(); }
    bool capturingSystemAudio() const override { return m_capture->capturingSystemAudio(); }
    double elapsed() const override { return m_capture->elapsed(); }
    qint64 samplePosition() const override { return m_capture->samplePosition(); }
    bool tracksFailing() const override { return m_capture->tracksFailing(); }
    void setSystemListener(QPointer<LiveTranslator> translator) override
    {
        if (!translator) {
            m_capture->setSystemListener(nullptr);
            return;
        }
        // `feed` may be called on the capture's thread; the controller clears the listener
        // before its translator goes.
        LiveTranslator* target = translator.data();
        m_capture->setSystemListener([target](const QByteArray& chunk) { target->feed(chunk); });
    }

private:
    std::shared_ptr<MeetingCapture> m_capture;
};

class RecordedCaptures final : public MeetingController::Captures
{
public:
    std::shared_ptr<MeetingController::Capture> make(const QString& folder) override
    {
        return std::make_shared<RecordedCapture>(MeetingCapture::create(folder));
    }
};

class GrantedMicrophone final : public MeetingController::MicrophoneAccess
{
public:
    QCoro::Task<bool> request() override { co_return true; }
};

// Keeps a watcher that did not stop in time, and its owner, until its queue has finished.
void retireLater(std::unique_ptr<MeetingSpeakerWatcher> watcher,
    std::shared_ptr<MeetingSpeakerWatcher::Owner> owner, std::shared_future<void> done)
{
    auto* held = watcher.release();
    auto* timer = new QTimer;
    timer->setInterval(250);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, held, owner, done] {
        if (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        timer->stop();
        timer->deleteLater();
        delete held;
    });
    timer->start();
}

class SpeakerWatch final : public MeetingController::CallWatch
{
public:
    SpeakerWatch(MeetingSpeakerWatcher::Services services,
        std::shared_ptr<MeetingSpeakerWatcher::Owner> owner, const QString& userName)
        : m_owner(std::move(owner))
        , m_watcher(
              std::make_unique<MeetingSpeakerWatcher>(std::move(services), *m_owner, userName))
    {
        connect(m_watcher.get(), &MeetingSpeakerWatcher::captionsUnavailableChecked, this,
            &MeetingCallWatch::captionsUnavailableChecked);
        connect(m_watcher.get(), &MeetingSpeakerWatcher::captionsTurnedOn, this,
            &MeetingCallWatch::captionsTurnedOn);
    }

    ~SpeakerWatch() override { stop(); }

    void start() override
    {
        if (m_watcher)
            m_watcher->start();
    }

    void stop() override
    {
        if (!m_watcher)
            return;
        std::shared_future<void> done = m_watcher->stopSoon();
        if (done.wait_for(watcherStopWait) == std::future_status::ready) {
            m_watcher.reset();
            return;
        }
        qCWarning(Log::session()) << "meeting: the call window did not answer; stopped without it";
        m_watcher->disconnect(this);
        retireLater(std::move(m_watcher), m_owner, std::move(done));
    }

    std::optional<qint32> callPid() const override
    {
        return m_watcher ? m_watcher->callPid() : std::nullopt;
    }

    void checkCaptionsUnavailable() override
    {
        if (m_watcher)
            m_watcher->checkCaptionsUnavailable();
    }
    void turnOnCaptions() override
    {
        if (m_watcher)
            m_watcher->turnOnCaptions();
    }

private:
    std::shared_ptr<MeetingSpeakerWatcher::Owner> m_owner;
    std::unique_ptr<MeetingSpeakerWatcher> m_watcher;
};

class SpeakerWatches final : public MeetingController::CallWatches
{
public:
    explicit SpeakerWatches(MeetingSpeakerWatcher::Services services)
        : m_services(std::move(services))
    {
    }

    std::unique_ptr<MeetingController::CallWatch> make(
        std::shared_ptr<MeetingSpeakerWatcher::Owner> owner, const QString& userName) override
    {
        return std::make_unique<SpeakerWatch>(m_services, std::move(owner), userName);
    }

private:
    MeetingSpeakerWatcher::Services m_services;
};

class GeminiClients final : public MeetingController::NotesClients
{
public:
    explicit GeminiClients(Clock& clock)
        : m_clock(clock)
    {
    }

    std::unique_ptr<MeetingNotesClient> make() override
    {
        return std::make_unique<MeetingNotesClient>(
            SettingsStore {}.geminiConfig().endpoint, [] { return KeychainStore::apiKey(); },
            m_clock);
    }

private:
    Clock& m_clock;
};

class WebSocketConnections final : public LiveTranslator::Connections
{
public:
    std::shared_ptr<LiveTransport> open(SecretBytes key) override
    {
        QUrl address = WebSocketTransport::configuredEndpoint();
        // Unencrypted sockets carry the key, so they may only reach this computer.
        if (address.scheme() == QLatin1String("ws")) {
            const QHostAddress host(address.host());
            if (!(host.isLoopback() || address.host() == QLatin1String("localhost")))
                address = WebSocketTransport::endpoint();
        }
        return std::make_shared<WebSocketTransport>(
            WebSocketTransport::SecretKey([held = std::make_shared<const SecretBytes>(std::move(
                                               key))] { return std::optional(held->copy()); }),
            address);
    }
};

class WakerExposer final : public MeetingSpeakerWatcher::Exposer
{
public:
    void expose(qint32 pid, const QString& appID) override
    {
        AccessibilityWaker& waker = AccessibilityWaker::shared();
        waker.setPinned(pid, true);
        waker.wakeIfNeeded(appID, pid);
    }
    void unexpose(qint32 pid) override { AccessibilityWaker::shared().setPinned(pid, false); }
};

} // namespace

std::shared_ptr<LiveTranslator::Connections> translationConnections()
{
    return std::make_shared<WebSocketConnections>();
}

std::shared_ptr<MeetingSpeakerWatcher::Exposer> accessibilityExposer()
{
    return std::make_shared<WakerExposer>();
}

std::shared_ptr<MeetingController::Captures> captures()
{
    return std::make_shared<RecordedCaptures>();
}

std::shared_ptr<MeetingController::MicrophoneAccess> grantedMicrophone()
{
    return std::make_shared<GrantedMicrophone>();
}

std::shared_ptr<MeetingController::CallWatches> callWatches(
    MeetingSpeakerWatcher::Services services)
{
    return std::make_shared<SpeakerWatches>(std::move(services));
}

std::shared_ptr<MeetingController::NotesClients> geminiClients(Clock& clock)
{
    return std::make_shared<GeminiClients>(clock);
}

} // namespace lumavert::MeetingControllerServices
