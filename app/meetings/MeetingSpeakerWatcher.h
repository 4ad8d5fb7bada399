#pragma once

#include "app/context/LiveCallNode.h"
#include "core/foundation/SerialQueue.h"
#include "core/meetings/CallMarkers.h"
#include "core/meetings/CaptionMerger.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingCaptions.h"
#include "core/meetings/MeetingRoster.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

class Accessibility;
class CallMarkerStore;
class Clock;
class MeetingNotesClient;
class MeetingStore;
class Workspace;

// What the call window shows now: who speaks, the newest caption line and all of them, with
// the user's own name as "You".
struct MeetingLiveCall
{
    QString app;
    QStringList speaking;
    std::optional<CaptionMerger::Line> line;
    std::vector<CaptionMerger::Line> captions;
    bool operator==(const MeetingLiveCall&) const = default;
};

// Reads the call application's own window about three times a second while a meeting records:
// who is in the call, who speaks, the live captions. Keeps the meeting's roster and merged
// caption lines, hands them to its owner to store, and tells the owner what the window shows.
// Every read and every change of its state happens on its own queue.
class MeetingSpeakerWatcher final : public QObject
{
    Q_OBJECT
public:
    enum class Source { meet, meetPicture, zoomApp, zoomWeb, teamsApp, teamsWeb };

    struct Target
    {
        Source source = Source::meet;
        LiveCallNode root;
        // The process that shows it.
        qint32 pid = 0;
    };

    // The owner's side; its members are called on the watcher's queue.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // Seconds since the recording started.
        virtual double recordingSeconds() = 0;
        virtual void save(const MeetingRoster& roster, const MeetingCaptions& captions) = 0;
        virtual void live(const MeetingLiveCall& call) = 0;
    };

    // Switches an application's accessibility tree on for as long as the recording lasts.
    class Exposer
    {
    public:
        virtual ~Exposer() = default;
        virtual void expose(qint32 pid, const QString& appID) = 0;
        virtual void unexpose(qint32 pid) = 0;
    };

    enum class CaptionsResult { on, unavailable, failed };
    Q_ENUM(CaptionsResult)

    // Waits on the watcher's queue between the presses of a sequence.
    class Pauser
    {
    public:
        virtual ~Pauser() = default;
        virtual void pause(std::chrono::milliseconds duration) = 0;
    };

    struct Services
    {
        std::shared_ptr<AccessibilityReader> reader;
        // Presses the call's own buttons; none presses nothing.
        std::shared_ptr<Accessibility> actions;
        // None: the queue's thread sleeps.
        std::shared_ptr<Pauser> pauser;
        std::shared_ptr<Workspace> workspace;
        // None: the built-in markers.
        std::shared_ptr<CallMarkerStore> markers;
        std::shared_ptr<Exposer> exposer;
        Clock* clock = nullptr;
        LiveCallNode::Timeout timeout { 300 };
    };

    static constexpr std::chrono::milliseconds firstPoll { 1000 };
    static constexpr std::chrono::milliseconds pollPeriod { 350 };
    static constexpr qint64 searchGapMs = 5000;
    static constexpr qint64 saveGapMs = 5000;
    static constexpr qint64 exposeAgainMs = 30000;
    static constexpr int webAreaWalk = 3000;
    static constexpr int pictureWalk = 400;
    static constexpr int exposedProbeWalk = 80;
    static constexpr int exposedNodes = 60;
    static constexpr std::chrono::milliseconds betweenPresses { 800 };
    static constexpr std::chrono::milliseconds afterPresses { 1500 };
    static constexpr int buttonSearch = 20000;

    MeetingSpeakerWatcher(Services services, Owner& owner, QString userName);
    ~MeetingSpeakerWatcher() override;

    static QString appName(Source source);

    void start();
    // Ends the poll, stores what was gathered and switches off the trees it switched on.
    void stop();
    // The same without waiting: ready once the queue has done it. The watcher must stay until
    // then, as its queue still runs.
    std::shared_future<void> stopSoon();
    // One poll, run on the queue and waited for.
    void pollNow();

    // Presses the call application's own buttons to show its captions; the answer comes as
    // captionsTurnedOn on the main thread, never once the watcher is gone.
    void turnOnCaptions();
    // Whether a Google Meet call says its captions are unavailable; answered as
    // captionsUnavailableChecked on the main thread.
    void checkCaptionsUnavailable();

    // The window of the last call window adopted; any thread.
    std::optional<AccessibilityReader::Element> callWindow() const;
    // The process of that window; any thread.
    std::optional<qint32> callPid() const;

    // Every place a call of a known service may show now, best first. On the queue.
    std::vector<Target> findTargets(const CallMarkers& markers);
    static std::optional<QString> meetPictureCode(const LiveCallNode& window);

    // On the queue.
    bool captionsNoticeShown();
    bool pressCaptions();

    // After the call, from what the recording left in the meeting's folder; no watcher runs.
    // Who may be speaking: the invited, then the people the call showed, without the user.
    static QStringList peopleNames(const Meeting& meeting, const MeetingStore& store);
    // The names the call window showed: its people and the captions' speakers, without the user.
    static QSet<QString> callNames(const Meeting& meeting, const MeetingStore& store);
    // One request that gives a voice one label across the pieces; the changed pieces are
    // stored. Any failure gives the transcript of the pieces as they were.
    static QCoro::Task<std::vector<Meeting::Segment>> matchVoices(QUuid id,
        const MeetingStore& store, std::optional<QSet<QString>> knownNames,
        MeetingNotesClient& client, Clock& clock);
    // One request that names the voices from what is said; the names found are stored in the
    // record and the pieces. Any failure gives the segments unchanged.
    static QCoro::Task<std::vector<Meeting::Segment>> findNames(QUuid id,
        std::vector<Meeting::Segment> segments, const MeetingStore& store, QStringList people,
        MeetingNotesClient& client, Clock& clock);
    static constexpr double requestTimeout = 180;

    // For tests.
    const MeetingRoster& roster() const { return m_roster; }
    const std::vector<CaptionMerger::Line>& captionLines() const { return m_captions.lines(); }

signals:
    void captionsTurnedOn(MeetingSpeakerWatcher::CaptionsResult result);
    void captionsUnavailableChecked(bool unavailable);

private:
    struct Reading
    {
        std::vector<CallTile> tiles;
        std::vector<MeetReader::Caption> captions;
    };
    void poll();
    void finishOnQueue();
    Reading read(const Target& target, const CallMarkers& markers) const;
    void process(const Target& target, const Reading& reading);
    CallMarkers currentMarkers() const;
    void pause(std::chrono::milliseconds duration);
    bool press(const LiveCallNode& node);
    std::optional<AccessibilityReader::Element> windowOf(
        const AccessibilityReader::Element& element) const;
    qint64 nowMs() const;

    Services m_services;
    Owner& m_owner;
    QString m_userName;
    SerialQueue m_queue;
    QTimer m_timer;
    std::atomic<bool> m_pollQueued { false };
    std::optional<MeetingLiveCall> m_lastLive;
    MeetingRoster m_roster;
    CaptionMerger m_captions;
    std::optional<QSet<QString>> m_baseline;
    std::optional<Target> m_target;
    QSet<qint32> m_exposed;
    std::optional<qint64> m_lastSave;
    std::optional<qint64> m_lastSearch;
    std::optional<qint64> m_lastExpose;
    mutable std::mutex m_windowLock;
    std::optional<AccessibilityReader::Element> m_callWindow;
    std::optional<qint32> m_callPid;
    bool m_dirty = false;
};

} // namespace lumavert
