#include "app/meetings/MeetingSpeakerWatcher.h"

#include "base/HandOver.h"
#include "base/Text.h"
#include "core/input/CallApps.h"
#include "core/meetings/CallMarkerStore.h"
#include "core/meetings/CallNames.h"
#include "core/meetings/MeetReader.h"
#include "core/meetings/TeamsReader.h"
#include "core/meetings/ZoomReader.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QRegularExpression>

#include <QUrl>
#include <thread>

namespace lumavert {

namespace {

using Role = Accessibility::Role;

const QString you = QStringLiteral("You");
const QChar keySeparator(0x1F);

// The services' web hosts; the comparisons are exact but for hosts under Zoom's domain.
const QString meetHost = QStringLiteral("meet.google.com");
const QString zoomWebHost = QStringLiteral("app.zoom.us");
const QString zoomDomain = QStringLiteral("zoom.us");
const QStringList teamsHosts { QStringLiteral("teams.live.com"),
    QStringLiteral("teams.microsoft.com"), QStringLiteral("teams.cloud.microsoft") };

// The native clients by their ids here: Zoom's meeting windows, and Teams (whose tree may
// first have to be switched on).
const QStringList zoomApps { QStringLiteral("us.zoom.xos"), QStringLiteral("us.zoom.Zoom"),
    QStringLiteral("zoom") };
const QStringList teamsApps { QStringLiteral("com.microsoft.teams2"),
    QStringLiteral("com.microsoft.teams"), QStringLiteral("com.microsoft.Teams"),
    QStringLiteral("teams-for-linux") };

QString captionKey(const MeetReader::Caption& caption)
{
    return caption.speaker + keySeparator + caption.text;
}

struct RunningApp
{
    qint32 pid = 0;
    QString id;
};

// The applications that show windows, in the window manager's order, once each.
std::vector<RunningApp> runningApps(Workspace& workspace)
{
    std::vector<RunningApp> apps;
    QSet<qint32> seen;
    for (const auto& window :
        workspace.clientWindows().value_or(std::vector<Workspace::ClientWindow>())) {
        if (window.processIdentifier <= 0 || window.bundleIdentifier.isEmpty()
            || seen.contains(window.processIdentifier))
            continue;
        seen.insert(window.processIdentifier);
        apps.push_back({ window.processIdentifier, window.bundleIdentifier });
    }
    return apps;
}

bool isBrowserApp(const QString& id)
{
    return std::any_of(CallApps::browsers.begin(), CallApps::browsers.end(),
        [&id](const CallApps::Browser& row) { return id == QLatin1String(row.app); });
}

} // namespace

MeetingSpeakerWatcher::MeetingSpeakerWatcher(Services services, Owner& owner, QString userName)
    : m_services(std::move(services))
    , m_owner(owner)
    , m_userName(std::move(userName))
    , m_queue(QStringLiteral("ai.lumavert.meeting-speakers"))
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_timer.setInterval(pollPeriod);
        // A slow window stretches the period instead of queueing polls behind it.
        if (m_pollQueued.exchange(true))
            return;
        m_queue.async([this] {
            poll();
            m_pollQueued = false;
        });
    });
}

MeetingSpeakerWatcher::~MeetingSpeakerWatcher()
{
    m_timer.stop();
    m_queue.waitForDone();
}

QString MeetingSpeakerWatcher::appName(Source source)
{
    switch (source) {
    case Source::meet:
    case Source::meetPicture:
        return QStringLiteral("Google Meet");
    case Source::zoomApp:
    case Source::zoomWeb:
        return QStringLiteral("Zoom");
    case Source::teamsApp:
    case Source::teamsWeb:
        break;
    }
    return QStringLiteral("Microsoft Teams");
}

std::optional<AccessibilityReader::Element> MeetingSpeakerWatcher::windowOf(
    const AccessibilityReader::Element& element) const
{
    // A web area sits some levels below its window; a native call window is its own.
    std::optional<AccessibilityReader::Element> at = element;
    for (int depth = 0; at && depth < 64; ++depth) {
        if (m_services.reader->role(*at, m_services.timeout) == Role::window)
            return at;
        at = m_services.reader->parent(*at, m_services.timeout);
    }
    return std::nullopt;
}

qint64 MeetingSpeakerWatcher::nowMs() const
{
    return m_services.clock->monotonicMs();
}

CallMarkers MeetingSpeakerWatcher::currentMarkers() const
{
    return m_services.markers ? m_services.markers->markers() : CallMarkers::builtIn();
}

void MeetingSpeakerWatcher::start()
{
    if (m_services.markers)
        m_services.markers->refresh(m_services.clock->now());
    m_timer.start(firstPoll);
}

void MeetingSpeakerWatcher::pollNow()
{
    m_queue.sync([this] { poll(); });
}

std::optional<qint32> MeetingSpeakerWatcher::callPid() const
{
    std::lock_guard lock(m_windowLock);
    return m_callPid;
}

std::optional<AccessibilityReader::Element> MeetingSpeakerWatcher::callWindow() const
{
    std::lock_guard lock(m_windowLock);
    return m_callWindow;
}

MeetingSpeakerWatcher::Reading MeetingSpeakerWatcher::read(
    const Target& target, const CallMarkers& markers) const
{
    Reading reading;
    switch (target.source) {
    case Source::meet:
    case Source::meetPicture:
        reading.tiles = MeetReader::tiles(target.root, markers.meet);
        reading.captions = MeetReader::captions(target.root, markers.meet);
        break;
    case Source::zoomApp:
        reading.tiles = ZoomReader::tiles(target.root, markers.zoom);
        reading.captions = ZoomReader::captions(reading.tiles, target.root, markers.zoom);
        break;
    case Source::zoomWeb:
        reading.tiles = ZoomReader::webTiles(target.root, markers.zoom);
        reading.captions = ZoomReader::webCaptions(reading.tiles, target.root, markers.zoom);
        break;
    case Source::teamsApp:
    case Source::teamsWeb:
        reading.tiles = TeamsReader::tiles(target.root, markers.teams);
        reading.captions = TeamsReader::captions(target.root, markers.teams);
        break;
    }
    return reading;
}

void MeetingSpeakerWatcher::poll()
{
    const CallMarkers markers = currentMarkers();
    if (m_target && m_target->root.role()) {
        const Reading reading = read(*m_target, markers);
        if (!reading.tiles.empty()) {
            process(*m_target, reading);
            return;
        }
    }
    const qint64 now = nowMs();
    if (m_lastSearch && now - *m_lastSearch <= searchGapMs)
        return;
    m_lastSearch = now;
    m_target.reset();
    for (const Target& candidate : findTargets(markers)) {
        const Reading reading = read(candidate, markers);
        if (reading.tiles.empty() && reading.captions.empty())
            continue;
        m_target = candidate;
        const auto window = windowOf(candidate.root.element());
        {
            std::lock_guard lock(m_windowLock);
            m_callWindow = window.value_or(candidate.root.element());
            m_callPid = candidate.pid;
        }
        process(candidate, reading);
        return;
    }
}

void MeetingSpeakerWatcher::process(const Target& target, const Reading& reading)
{
    const double now = m_owner.recordingSeconds();
    const MeetingRoster rosterBefore = m_roster;
    const std::vector<CaptionMerger::Line> linesBefore = m_captions.lines();
    const QString app = appName(target.source);
    m_roster.app = app;

    QStringList names;
    QStringList speaking;
    for (const CallTile& tile : reading.tiles) {
        names << tile.name;
        if (tile.speaking && !tile.muted)
            speaking << tile.name;
    }
    if (!reading.tiles.empty()) {
        m_roster.update(names, speaking, now);
        if (!m_roster.me)
            m_roster.me = CallNames::me(reading.tiles, m_userName);
    }

    if (!m_baseline && !reading.captions.empty()) {
        QSet<QString> keys;
        for (const auto& caption : reading.captions)
            keys.insert(captionKey(caption));
        m_baseline = keys;
    }
    std::vector<MeetReader::Caption> fresh;
    for (const auto& caption : reading.captions)
        if (!m_baseline || !m_baseline->contains(captionKey(caption)))
            fresh.push_back(caption);
    m_captions.update(fresh, now);

    const std::optional<QString> me
        = m_roster.me ? std::optional(Text::foldCaseAndDiacritics(*m_roster.me)) : std::nullopt;
    const auto shown = [&me](const QString& name) {
        return me && Text::foldCaseAndDiacritics(name) == *me ? you : name;
    };
    MeetingLiveCall call;
    call.app = app;
    for (const QString& name : speaking)
        call.speaking << shown(name);
    for (CaptionMerger::Line line : m_captions.lines()) {
        line.speaker = shown(line.speaker);
        if (!call.line || line.updated > call.line->updated)
            call.line = line;
        call.captions.push_back(std::move(line));
    }
    if (!m_lastLive || *m_lastLive != call) {
        m_lastLive = call;
        m_owner.live(call);
    }

    if (!(m_roster == rosterBefore) || m_captions.lines() != linesBefore)
        m_dirty = true;
    const qint64 at = nowMs();
    if (m_dirty && (!m_lastSave || at - *m_lastSave > saveGapMs)) {
        m_owner.save(m_roster, MeetingCaptions { m_roster.app, m_captions.lines() });
        m_dirty = false;
        m_lastSave = at;
    }
}

void MeetingSpeakerWatcher::stop()
{
    m_timer.stop();
    m_queue.sync([this] { finishOnQueue(); });
}

std::shared_future<void> MeetingSpeakerWatcher::stopSoon()
{
    m_timer.stop();
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> finished = done->get_future().share();
    m_queue.async([this, done] {
        finishOnQueue();
        done->set_value();
    });
    return finished;
}

void MeetingSpeakerWatcher::finishOnQueue()
{
    if (!m_roster.isEmpty() || !m_captions.lines().empty())
        m_owner.save(m_roster, MeetingCaptions { m_roster.app, m_captions.lines() });
    if (m_services.exposer)
        for (const qint32 pid : std::as_const(m_exposed))
            m_services.exposer->unexpose(pid);
    m_exposed.clear();
}

std::vector<MeetingSpeakerWatcher::Target> MeetingSpeakerWatcher::findTargets(
    const CallMarkers& markers)
{
    const auto& reader = m_services.reader;
    const auto timeout = m_services.timeout;
    const std::vector<RunningApp> apps = runningApps(*m_services.workspace);
    std::vector<Target> targets;

    for (const RunningApp& app : apps) {
        if (!zoomApps.contains(app.id))
            continue;
        for (const LiveCallNode& window : LiveCallNode::windows(reader, app.pid, timeout))
            if (markers.zoom.meetingWindow.contains(window.identifier().value_or(QString())))
                targets.push_back({ Source::zoomApp, window, app.pid });
    }

    for (const RunningApp& app : apps) {
        if (!teamsApps.contains(app.id))
            continue;
        const QList<LiveCallNode> windows = LiveCallNode::windows(reader, app.pid, timeout);
        const bool unexposed = !windows.isEmpty()
            && std::none_of(windows.begin(), windows.end(), [](const LiveCallNode& window) {
                   return int(CallTree::allMatches(window, exposedProbeWalk,
                              [](const LiveCallNode&) {
                                  return true;
                              }).size())
                       >= exposedNodes;
               });
        const qint64 now = nowMs();
        const bool again = m_exposed.contains(app.pid) && unexposed
            && (!m_lastExpose || now - *m_lastExpose > exposeAgainMs);
        if ((!m_exposed.contains(app.pid) || again) && m_services.exposer) {
            if (again)
                m_services.exposer->unexpose(app.pid);
            m_services.exposer->expose(app.pid, app.id);
            m_exposed.insert(app.pid);
            m_lastExpose = now;
        }
        for (const LiveCallNode& window : windows)
            targets.push_back({ Source::teamsApp, window, app.pid });
    }

    static const QRegularExpression codePath(
        QStringLiteral("^/(meet/)?[a-z]{3}-[a-z]{4}-[a-z]{3}$"));
    for (const RunningApp& app : apps) {
        if (!isBrowserApp(app.id))
            continue;
        QSet<QString> codes;
        std::vector<std::pair<QString, LiveCallNode>> pictures;
        for (const LiveCallNode& window : LiveCallNode::windows(reader, app.pid, timeout)) {
            const auto areas = CallTree::allMatches(window, webAreaWalk,
                [](const LiveCallNode& node) { return node.role() == Role::webArea; });
            for (const LiveCallNode& area : areas) {
                const std::optional<QString> address = area.url();
                if (!address)
                    continue;
                const QUrl url(*address, QUrl::StrictMode);
                const QString host = url.isValid() ? url.host() : QString();
                if (!host.isEmpty() && host == meetHost) {
                    targets.push_back({ Source::meet, area, app.pid });
                    if (codePath.match(url.path()).hasMatch())
                        codes.insert(url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts).last());
                } else if (!host.isEmpty()
                    && (host == zoomWebHost || host == zoomDomain
                        || host.endsWith(QLatin1Char('.') + zoomDomain))) {
                    targets.push_back({ Source::zoomWeb, area, app.pid });
                } else if (!host.isEmpty() && teamsHosts.contains(host)) {
                    targets.push_back({ Source::teamsWeb, area, app.pid });
                } else if (*address == QLatin1String("about:blank")) {
                    if (const auto code = meetPictureCode(window))
                        pictures.emplace_back(*code, area);
                }
            }
        }
        for (const auto& [code, area] : pictures)
            if (codes.contains(code))
                targets.insert(targets.begin(), Target { Source::meetPicture, area, app.pid });
    }
    return targets;
}

std::optional<QString> MeetingSpeakerWatcher::meetPictureCode(const LiveCallNode& window)
{
    static const QRegularExpression pictureTitle(
        QStringLiteral("^Meet - [a-z]{3}-[a-z]{4}-[a-z]{3}( \\([^()]*\\))?$"));
    static const QRegularExpression code(QStringLiteral("[a-z]{3}-[a-z]{4}-[a-z]{3}"));
    const std::optional<QString> title = window.title();
    if (!title || !pictureTitle.match(*title).hasMatch())
        return std::nullopt;
    int budget = pictureWalk;
    int webAreas = 0;
    bool browserChrome = false;
    std::vector<LiveCallNode> stack { window };
    while (!stack.empty() && budget > 0) {
        const LiveCallNode node = std::move(stack.back());
        stack.pop_back();
        --budget;
        const auto role = node.role();
        if (role == Role::webArea) {
            ++webAreas;
            continue;
        }
        if (role == Role::toolbar || role == Role::tabGroup || role == Role::textField)
            browserChrome = true;
        for (const LiveCallNode& child : node.children())
            stack.push_back(child);
    }
    if (browserChrome || webAreas != 1)
        return std::nullopt;
    return code.match(*title).captured(0);
}

void MeetingSpeakerWatcher::pause(std::chrono::milliseconds duration)
{
    if (m_services.pauser)
        m_services.pauser->pause(duration);
    else
        std::this_thread::sleep_for(duration);
}

bool MeetingSpeakerWatcher::press(const LiveCallNode& node)
{
    return m_services.actions && m_services.actions->press(node.element(), m_services.timeout);
}

bool MeetingSpeakerWatcher::captionsNoticeShown()
{
    if (!m_target || (m_target->source != Source::meet && m_target->source != Source::meetPicture))
        return false;
    return MeetReader::captionsUnavailable(m_target->root, currentMarkers().meet);
}

bool MeetingSpeakerWatcher::pressCaptions()
{
    if (!m_target)
        return false;
    const LiveCallNode& root = m_target->root;
    const auto description
        = [](const LiveCallNode& node) { return node.label().value_or(QString()); };
    const auto search
        = [&root](auto test) { return CallTree::firstMatch(root, buttonSearch, test); };
    const auto startsLower = [&description](const LiveCallNode& node, QLatin1String start) {
        return description(node).toLower().startsWith(start);
    };
    switch (m_target->source) {
    case Source::zoomApp: {
        const auto button = search([&](const LiveCallNode& node) {
            return node.role() == Role::button
                && description(node).startsWith(QLatin1String("Show captions"));
        });
        return button && press(*button);
    }
    case Source::zoomWeb: {
        const auto direct = search([&](const LiveCallNode& node) {
            return node.role() == Role::button && startsLower(node, QLatin1String("show captions"));
        });
        if (direct && press(*direct))
            return true;
        const auto more = search([&](const LiveCallNode& node) {
            return description(node).startsWith(QLatin1String("More meeting control"));
        });
        if (!more || !press(*more))
            return false;
        pause(betweenPresses);
        const auto item = search([&](const LiveCallNode& node) {
            return startsLower(node, QLatin1String("show captions"));
        });
        return item && press(*item);
    }
    case Source::teamsApp:
    case Source::teamsWeb: {
        bool first = true;
        for (const char* id : { "callingButtons-showMoreBtn", "LanguageSpeechMenuControl-id",
                 "closed-captions-button" }) {
            if (!first)
                pause(betweenPresses);
            first = false;
            const auto button = search(
                [id](const LiveCallNode& node) { return node.identifier() == QLatin1String(id); });
            if (!button || !press(*button))
                return false;
        }
        return true;
    }
    case Source::meet:
    case Source::meetPicture:
        break;
    }
    const auto button = MeetReader::captionsButton(root, currentMarkers().meet);
    return button && press(*button);
}

void MeetingSpeakerWatcher::turnOnCaptions()
{
    m_queue.async([this] {
        CaptionsResult result = CaptionsResult::on;
        if (captionsNoticeShown()) {
            result = CaptionsResult::unavailable;
        } else if (!pressCaptions()) {
            result = CaptionsResult::failed;
        } else {
            pause(afterPresses);
            if (captionsNoticeShown())
                result = CaptionsResult::unavailable;
        }
        postTo(this, [this, result] { emit captionsTurnedOn(result); });
    });
}

void MeetingSpeakerWatcher::checkCaptionsUnavailable()
{
    m_queue.async([this] {
        const bool shown = captionsNoticeShown();
        postTo(this, [this, shown] { emit captionsUnavailableChecked(shown); });
    });
}

} // namespace lumavert
