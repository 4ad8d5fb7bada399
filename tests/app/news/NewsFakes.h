#pragma once

#include "app/news/MeetingNews.h"
#include "app/news/MeetingNewsServices.h"
#include "app/news/MeetingStandIns.h"
#include "app/news/NewsHost.h"
#include "app/news/PillNews.h"

#include <QUuid>

#include <map>
#include <vector>

namespace lumavert::test {

class FakeMeetingController final : public MeetingControlling
{
public:
    Phase phase() const override { return currentPhase; }
    bool demoRunning() const override { return demo; }
    std::optional<MeetingSummary> loadMeeting(const QUuid& id) override
    {
        const auto found = meetings.find(id);
        return found == meetings.end() ? std::nullopt : std::optional(found->second);
    }
    void setPhase(Phase phase)
    {
        currentPhase = std::move(phase);
        emit phaseChanged();
    }

    Phase currentPhase;
    bool demo = false;
    std::map<QUuid, MeetingSummary> meetings;
};

class FakeCallDetector final : public CallDetecting
{
public:
    bool callActive() const override { return active; }
    std::optional<CallSignal::Call> suggestion() const override { return offered; }
    void clearSuggestion() override
    {
        ++clears;
        offered.reset();
    }
    void setInterval(double seconds) override { intervals.push_back(seconds); }
    void offer(std::optional<CallSignal::Call> call)
    {
        offered = std::move(call);
        emit suggestionChanged();
    }

    bool active = false;
    std::optional<CallSignal::Call> offered;
    int clears = 0;
    std::vector<double> intervals;
};

class FakeMeetingCalendar final : public MeetingCalendarWatching
{
public:
    void startWatching() override { ++starts; }
    int starts = 0;
};

// The card with its real rules, recording what it was asked.
class FakeMeetingCard final : public MeetingCardShowing
{
public:
    std::optional<Content> content() const override { return shown; }
    void show(const Content& content, std::optional<double> hideAfter) override
    {
        requests.push_back({ content, hideAfter });
        if (!StandInMeetingCard::keeps(shown, content.kind))
            shown = content;
    }
    void hide() override
    {
        ++hides;
        shown.reset();
    }

    struct Request
    {
        Content content;
        std::optional<double> hideAfter;
    };
    std::optional<Content> shown;
    std::vector<Request> requests;
    int hides = 0;
};

// The dictation controller's side of the news: the pill, the held notice and the sounds.
struct FakeNewsHost
{
    struct Shown
    {
        DictationPill::State state;
        QString text;
        QString symbol;
        std::optional<PillAction> action;
    };

    DictationState coordinator = DictationState::done(DictationOutcome::inserted);
    bool noticeWaiting = false;
    DictationPill::State pill = DictationPill::State::idleDot;
    std::vector<Shown> shown;
    std::vector<double> dismissals;
    std::optional<std::pair<QString, double>> held;
    std::vector<EarconPlayer::Earcon> sounds;
    std::vector<QString> announcements;
    int rests = 0;
    QStringList learned;
    std::optional<QUuid> lastTranscribed;

    NewsHost host()
    {
        NewsHost host;
        host.coordinatorState = [this] { return coordinator; };
        host.noticeWaiting = [this] { return noticeWaiting; };
        host.pillState = [this] { return pill; };
        return host;
    }

    // What the news shows, recorded as the controller's pill would take it.
    void follow(PillNews& news)
    {
        followPill(news);
        QObject::connect(&news, &PillNews::celebrationRequested,
            [this](const QString& text, const QString& symbol, std::optional<PillAction> action) {
                pill = DictationPill::State::celebration;
                shown.push_back({ DictationPill::State::celebration, text, symbol, action });
            });
        QObject::connect(&news, &PillNews::learnedWordsShown,
            [this](const QStringList& words) { learned = words; });
        QObject::connect(
            &news, &PillNews::announcementRequested, [this](const QString& text, int priority) {
                announcements.push_back(text + QStringLiteral(" @") + QString::number(priority));
            });
    }
    void follow(MeetingNews& news)
    {
        followPill(news);
        QObject::connect(&news, &MeetingNews::noticeHeld,
            [this](const QString& text, double seconds) { held = std::pair(text, seconds); });
        QObject::connect(&news, &MeetingNews::earconRequested,
            [this](EarconPlayer::Earcon earcon) { sounds.push_back(earcon); });
        QObject::connect(&news, &MeetingNews::transcribedShown,
            [this](const QUuid& id) { lastTranscribed = id; });
        QObject::connect(&news, &MeetingNews::pillRestRequested, [this] { ++rests; });
    }

private:
    template<class News> void followPill(News& news)
    {
        QObject::connect(&news, &News::pillRequested,
            [this](
                DictationPill::State state, const QString& text, std::optional<PillAction> action) {
                pill = state;
                shown.push_back({ state, text, {}, action });
            });
        QObject::connect(&news, &News::dismissRequested,
            [this](double seconds) { dismissals.push_back(seconds); });
    }
};

struct FakeMeetings
{
    std::shared_ptr<FakeMeetingController> controller = std::make_shared<FakeMeetingController>();
    std::shared_ptr<FakeCallDetector> detector = std::make_shared<FakeCallDetector>();
    std::shared_ptr<FakeMeetingCalendar> calendar = std::make_shared<FakeMeetingCalendar>();
    std::shared_ptr<FakeMeetingCard> card = std::make_shared<FakeMeetingCard>();
    int notesPanelShown = 0;
    std::optional<QUuid> voicePanelShows;
    std::optional<QUuid> shownMeeting;
    bool applicationActive = false;

    MeetingNewsServices services()
    {
        MeetingNewsServices services;
        services.controller = controller;
        services.detector = detector;
        services.calendar = calendar;
        services.card = card;
        services.voiceMessagePanelShows = [this](const QUuid& id) { return voicePanelShows == id; };
        services.shownMeeting = [this] { return shownMeeting; };
        services.applicationActive = [this] { return applicationActive; };
        return services;
    }
    void follow(MeetingNews& news)
    {
        QObject::connect(&news, &MeetingNews::notesPanelRequested, [this] { ++notesPanelShown; });
    }
};

} // namespace lumavert::test
