#include "app/meetings/MeetingDetector.h"

#include "app/news/MeetingCalendarWatching.h"
#include "app/news/MeetingControlling.h"
#include "base/HandOver.h"
#include "core/foundation/KeychainStore.h"
#include "core/input/CallApps.h"
#include "platform/Clock.h"
#include "platform/ProcessAudio.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <qcoro/qcorofuture.h>

#include <utility>

namespace lumavert {

namespace {

constexpr auto suggestionsKey = "meetingSuggestions";

} // namespace

MeetingDetector::MeetingDetector(Services services, QObject* parent)
    : CallDetecting(parent)
    , m_services(std::move(services))
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MeetingDetector::poll);
    if (m_services.audio && m_services.pollWhileIdle) {
        m_listening = true;
        connect(m_services.audio.get(), &ProcessAudio::recordingChanged, this,
            &MeetingDetector::streamsChanged);
    }
}

MeetingDetector::~MeetingDetector() = default;

void MeetingDetector::setInterval(double seconds)
{
    if (seconds == m_interval)
        return;
    m_interval = seconds;
    m_timer.stop();
    m_timer.start(std::chrono::milliseconds(qint64(seconds * 1000)));
}

bool MeetingDetector::recording() const
{
    const auto& controller = m_services.controller;
    return controller && (controller->phase().isRecording() || controller->demoRunning());
}

bool MeetingDetector::suggestionsOn() const
{
    return m_services.defaults->boolean(QString::fromLatin1(suggestionsKey)).value_or(true);
}

QSet<QString> MeetingDetector::mutedApps() const
{
    QSet<QString> muted;
    // A malformed value counts as an empty list; stray non-texts are skipped.
    for (const QVariant& value :
        m_services.defaults->array(QString::fromLatin1(mutedKey)).value_or(QVariantList()))
        if (value.typeId() == QMetaType::QString)
            muted.insert(value.toString());
    return muted;
}

void MeetingDetector::setSuggestion(std::optional<CallSignal::Call> call)
{
    if (call == m_suggestion)
        return;
    m_suggestion = std::move(call);
    emit suggestionChanged();
}

bool MeetingDetector::hasGeminiKey()
{
    const QDateTime now = m_services.clock->now();
    if (!m_keyCheckedAt || m_keyCheckedAt->msecsTo(now) > qint64(keyRecheckSeconds * 1000)) {
        m_keyCheckedAt = now;
        m_cachedHasKey = KeychainStore::apiKey().has_value();
    }
    return m_cachedHasKey;
}

void MeetingDetector::poll()
{
    if (m_polling)
        return;
    const bool recordingNow = recording();
    if (!recordingNow && !m_services.pollWhileIdle) {
        m_timer.stop();
        m_interval = 0;
        setSuggestion(std::nullopt);
        return;
    }
    setInterval(recordingNow ? recordingInterval : idleInterval);
    // The key is consulted on every such tick, also while recording.
    const bool wanted = suggestionsOn() ? (hasGeminiKey() || recordingNow) : recordingNow;
    if (!wanted) {
        setSuggestion(std::nullopt);
        restIfTold();
        return;
    }
    m_polling = true;
    scan(recordingNow);
}

void MeetingDetector::streamsChanged()
{
    if (m_polling) {
        m_toldWhileScanning = true;
        return;
    }
    poll();
}

void MeetingDetector::restIfTold()
{
    if (recording() || m_othersRecording || m_signal.current() || !m_listening
        || !m_services.audio->watching())
        return;
    m_timer.stop();
    m_interval = 0;
}

QCoro::Task<void> MeetingDetector::scan(bool recordingAtStart)
{
    QPointer self(this);
    // Named, not a temporary inside the co_await: GCC destroys such a lambda twice.
    auto listing = runInPool([audio = m_services.audio, pid = m_services.ownPid] {
        return audio ? MicActivity::processesUsingInput(*audio, pid)
                     : std::vector<MicActivity::Process>();
    });
    const std::vector<MicActivity::Process> processes = co_await listing;
    if (!self)
        co_return;
    m_othersRecording = !processes.empty();
    const std::optional<Heard> heard = co_await identifyCall(processes);
    if (!self)
        co_return;
    handleSignal(heard, recordingAtStart);
    m_polling = false;
    restIfTold();
    emit scanned();
    if (self && std::exchange(m_toldWhileScanning, false))
        streamsChanged();
}

QCoro::Task<std::optional<MeetingDetector::Heard>> MeetingDetector::identifyCall(
    std::vector<MicActivity::Process> processes)
{
    QPointer self(this);
    const std::shared_ptr<Workspace> workspace = m_services.workspace;
    for (const MicActivity::Process& process : processes) {
        const auto match = CallApps::match(process.bundleID);
        if (!match)
            continue;
        if (match->kind == CallApps::Match::Kind::native)
            co_return Heard { match->bundleID, match->name + QStringLiteral(" call") };
        const QString browser = match->bundleID;
        // One read tells both whether the browser shows a window and what its front one is.
        auto reading = runInPool([workspace, browser] { return workspace->windowTitle(browser); });
        const std::optional<QString> title = co_await reading;
        if (!self)
            co_return std::nullopt;
        if (!title)
            continue;
        // Asked only here: naming the front window reads its process's files, and a native
        // call, the common case, never needs it.
        if (browser == QLatin1String(frontmostOnlyBrowser)) {
            const auto frontmost = workspace->frontmostApplication();
            if (!frontmost || frontmost->bundleIdentifier != browser)
                continue;
        }
        if (const auto named = m_namedCalls.constFind(browser); named != m_namedCalls.cend())
            co_return Heard { browser, *named };
        const auto service = title->isEmpty() ? std::nullopt : CallApps::meetingName(*title);
        const QString name = service ? *service + QStringLiteral(" call")
                                     : QStringLiteral("Call in ") + match->name;
        m_namedCalls.insert(browser, name);
        co_return Heard { browser, name };
    }
    co_return std::nullopt;
}

void MeetingDetector::handleSignal(const std::optional<Heard>& heard, bool recordingAtStart)
{
    if (heard.has_value() != m_callActive) {
        m_callActive = heard.has_value();
        emit callActiveChanged();
    }
    const QDateTime now = m_services.clock->now();
    const auto event = m_signal.update(heard, recordingAtStart, mutedApps(), now);
    if (!event)
        return;
    if (std::holds_alternative<CallSignal::CallEndedWhileRecording>(*event)) {
        emit recordedCallEnded();
        return;
    }
    if (std::holds_alternative<CallSignal::CallEnded>(*event)) {
        setSuggestion(std::nullopt);
        m_namedCalls.clear();
        return;
    }
    const auto& start = std::get<CallSignal::SuggestStart>(*event);
    if (!suggestionsOn() || !hasGeminiKey())
        return;
    const std::optional<QDateTime> reminded
        = m_services.calendar ? m_services.calendar->lastOfferAt() : std::nullopt;
    if (reminded && reminded->msecsTo(now) < qint64(calendarQuietSeconds * 1000))
        return;
    setSuggestion(start.call);
}

void MeetingDetector::muteSuggestedApp()
{
    if (!m_suggestion)
        return;
    QSet<QString> muted = mutedApps();
    muted.insert(m_suggestion->bundleID);
    QStringList list(muted.begin(), muted.end());
    list.sort();
    m_services.defaults->set(QString::fromLatin1(mutedKey), list);
    setSuggestion(std::nullopt);
}

} // namespace lumavert
