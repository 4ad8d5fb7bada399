#pragma once

#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingController.h"
#include "app/news/CallDetecting.h"
#include "app/news/MeetingCalendarWatching.h"
#include "app/news/MeetingCardShowing.h"
#include "core/meetings/MeetingNotesClient.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <memory>
#include <vector>

namespace lumavert::test {

// A capture whose meters, positions and failures the test sets.
class FakeMeetingCapture final : public MeetingController::Capture
{
public:
    explicit FakeMeetingCapture(QString folder)
        : folder(std::move(folder))
    {
    }

    tl::expected<void, QString> start(bool systemWanted) override
    {
        wantedSystem = systemWanted;
        QDir().mkpath(folder);
        QFile track(folder + QStringLiteral("/mic.raw"));
        (void)track.open(QIODevice::WriteOnly);
        if (startError)
            return tl::make_unexpected(*startError);
        started = true;
        return {};
    }
    void stop() override { ++stops; }
    float micLevel() const override { return mic; }
    float systemLevel() const override { return system; }
    bool micZero() const override { return micIsZero; }
    bool systemZero() const override { return systemIsZero; }
    bool micStale() const override { return stale; }
    void reviveMicrophone() override { ++revivals; }
    bool systemAudioHeard() const override { return heard; }
    bool capturingSystemAudio() const override { return capturing; }
    double elapsed() const override { return seconds; }
    qint64 samplePosition() const override { return qint64(seconds * 16000); }
    bool tracksFailing() const override { return failing; }
    void setSystemListener(QPointer<LiveTranslator> translator) override
    {
        listener = translator;
        ++listenerChanges;
    }

    QString folder;
    std::optional<QString> startError;
    bool wantedSystem = false;
    bool started = false;
    int stops = 0;
    float mic = 0;
    float system = 0;
    bool micIsZero = false;
    bool systemIsZero = false;
    bool stale = false;
    int revivals = 0;
    bool heard = true;
    bool capturing = true;
    double seconds = 0;
    bool failing = false;
    QPointer<LiveTranslator> listener;
    int listenerChanges = 0;
};

class FakeMeetingCaptures final : public MeetingController::Captures
{
public:
    std::shared_ptr<MeetingController::Capture> make(const QString& folder) override
    {
        auto capture = std::make_shared<FakeMeetingCapture>(folder);
        capture->startError = startError;
        capture->capturing = capturing;
        made.push_back(capture);
        return capture;
    }
    std::shared_ptr<FakeMeetingCapture> last() const
    {
        return made.empty() ? nullptr : made.back();
    }

    std::optional<QString> startError;
    bool capturing = true;
    std::vector<std::shared_ptr<FakeMeetingCapture>> made;
};

// Answers after a second on the clock, as a permission prompt would after a moment.
class FakeMicrophone final : public MeetingController::MicrophoneAccess
{
public:
    explicit FakeMicrophone(Clock& clock)
        : m_clock(clock)
    {
    }
    QCoro::Task<bool> request() override
    {
        ++requests;
        if (waitSeconds > 0)
            co_await m_clock.sleep(std::chrono::milliseconds(waitSeconds * 1000));
        co_return granted;
    }
    bool granted = true;
    int waitSeconds = 0;
    int requests = 0;

private:
    Clock& m_clock;
};

class FakeCallWatch final : public MeetingController::CallWatch
{
public:
    explicit FakeCallWatch(std::shared_ptr<MeetingSpeakerWatcher::Owner> owner)
        : owner(std::move(owner))
    {
    }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void checkCaptionsUnavailable() override { ++checks; }
    void turnOnCaptions() override { ++switchOns; }

    std::shared_ptr<MeetingSpeakerWatcher::Owner> owner;
    int starts = 0;
    int stops = 0;
    int checks = 0;
    int switchOns = 0;
};

class FakeCallWatches final : public MeetingController::CallWatches
{
public:
    std::unique_ptr<MeetingController::CallWatch> make(
        std::shared_ptr<MeetingSpeakerWatcher::Owner> owner, const QString& userName) override
    {
        names << userName;
        auto watch = std::make_unique<FakeCallWatch>(std::move(owner));
        last = watch.get();
        return watch;
    }
    QStringList names;
    QPointer<FakeCallWatch> last;
};

// Clients that reach nothing; the pipelines' requests go through the seams.
class UnreachableClients final : public MeetingController::NotesClients
{
public:
    explicit UnreachableClients(Clock& clock)
        : m_clock(clock)
    {
    }
    std::unique_ptr<MeetingNotesClient> make() override
    {
        return std::make_unique<MeetingNotesClient>(
            QUrl(QStringLiteral("http://127.0.0.1:9")), [] { return std::nullopt; }, m_clock);
    }

private:
    Clock& m_clock;
};

class NoConnections final : public LiveTranslator::Connections
{
public:
    std::shared_ptr<LiveTransport> open(SecretBytes) override { return nullptr; }
};

class RecordingCard final : public MeetingCardShowing
{
public:
    struct Shown
    {
        Content content;
        std::optional<double> seconds;
    };
    std::optional<Content> content() const override { return m_content; }
    void show(const Content& content, std::optional<double> seconds) override
    {
        m_content = content;
        shown.push_back({ content, seconds });
    }
    void hide() override
    {
        m_content.reset();
        ++hides;
    }
    std::vector<Shown> shown;
    int hides = 0;

private:
    std::optional<Content> m_content;
};

class FakeMeetingCalendar final : public MeetingCalendarWatching
{
public:
    void startWatching() override { }
    std::vector<CalendarMatch::Event> events(const QDateTime&, const QDateTime&) const override
    {
        return list;
    }
    std::vector<CalendarMatch::Event> list;
};

class FakeCallDetector final : public CallDetecting
{
public:
    bool callActive() const override { return active; }
    std::optional<CallSignal::Call> suggestion() const override { return std::nullopt; }
    void clearSuggestion() override { }
    void setInterval(double) override { }
    bool active = false;
};

} // namespace lumavert::test
