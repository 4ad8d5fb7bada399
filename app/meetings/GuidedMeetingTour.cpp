#include "app/meetings/GuidedMeetingTour.h"

#include "app/meetings/MeetingPageTexts.h"
#include "app/meetings/TourTiming.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QLocale>
#include <QPointer>
#include <QTextBoundaryFinder>

#include <chrono>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

constexpr auto pollInterval = 50ms;
constexpr auto tickInterval = 33ms;
constexpr auto typingPause = 70ms;
constexpr double missingClipPause = 3.0;

void post(const char* name, const QVariant& object = {})
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), object);
}

} // namespace

GuidedMeetingTour::GuidedMeetingTour(Services services, QObject* parent)
    : MeetingTour(parent)
    , m_services(std::move(services))
{
    if (m_services.defaults) {
        const auto seen = m_services.defaults->object(seenKey);
        m_seen = seen && seen->toBool();
    }
    // A demo meeting left by a tour that never finished (the app was killed) goes now.
    if (m_services.recorder)
        m_services.recorder->endDemo();
}

GuidedMeetingTour::~GuidedMeetingTour()
{
    // Quitting mid-tour leaves no demo meeting and no window behind.
    if (m_step)
        finish(false);
}

QString GuidedMeetingTour::rawValue(Step step)
{
    switch (step) {
    case Step::call:
        return QStringLiteral("call");
    case Step::offer:
        return QStringLiteral("offer");
    case Step::island:
        return QStringLiteral("island");
    case Step::notes:
        return QStringLiteral("notes");
    case Step::transcript:
        return QStringLiteral("transcript");
    case Step::listening:
        return QStringLiteral("listening");
    case Step::missed:
        return QStringLiteral("missed");
    case Step::ask:
        return QStringLiteral("ask");
    case Step::stop:
        return QStringLiteral("stop");
    case Step::summary:
        return QStringLiteral("summary");
    case Step::library:
        return QStringLiteral("library");
    case Step::done:
        break;
    }
    return QStringLiteral("done");
}

const TourScript& GuidedMeetingTour::script() const
{
    return m_language == TourScript::Language::persian ? TourScript::persian()
                                                       : TourScript::english();
}

QString GuidedMeetingTour::clockText() const
{
    return MeetingPageTexts::clockText(TourTiming::clockSeconds(script(), m_elapsed, m_callEnded));
}

QString GuidedMeetingTour::noteText(TourScript::Language language)
{
    if (language == TourScript::Language::persian)
        return QStringLiteral("از ") + TourScript::persian().speaker
            + QStringLiteral(" درباره‌ی بودجه بپرسم");
    return QStringLiteral("Ask ") + TourScript::english().speaker
        + QStringLiteral(" about the budget");
}

TourScript::Language GuidedMeetingTour::languageFor(const QStringList& preferred)
{
    if (!preferred.isEmpty() && preferred.front().startsWith(u"fa"))
        return TourScript::Language::persian;
    return TourScript::Language::english;
}

void GuidedMeetingTour::startAutomatic()
{
    start(languageFor(QLocale::system().uiLanguages()));
}

void GuidedMeetingTour::start(TourScript::Language language)
{
    if (m_step || !m_services.clock || !m_services.stage || !m_services.recorder)
        return;
    if (m_services.recorder->recordingMeeting())
        return;
    if (language != m_language) {
        m_language = language;
        emit languageChanged();
    }
    m_callEnded = false;
    m_elapsed = 0;
    m_level = 0;
    emit callChanged();
    setStep(Step::call);
    emit runningChanged();
    const CancelToken token;
    m_flow = token;
    ticks(token);
    flow(token);
}

void GuidedMeetingTour::setStep(std::optional<Step> step)
{
    if (step == m_step)
        return;
    m_step = step;
    emit stepChanged();
}

bool GuidedMeetingTour::stopped(const CancelToken& token) const
{
    return token.isCancelled() || !m_step;
}

void GuidedMeetingTour::finish(bool completed)
{
    if (!m_step)
        return;
    for (auto* token : { &m_flow, &m_typing, &m_followUp }) {
        if (*token)
            (*token)->cancel();
        token->reset();
    }
    if (m_services.sounds) {
        m_services.sounds->stopNarration();
        m_services.sounds->stopColleague();
    }
    m_colleagueStartedMs.reset();
    m_colleagueVoice = false;
    m_ring = Ring::none;
    if (m_services.stage) {
        m_services.stage->hideStage();
        m_services.stage->hideCall();
        m_services.stage->placeRing(std::nullopt);
        m_services.stage->hideDemoCard();
        m_services.stage->hideNotepad();
    }
    post(islandOpen, false);
    if (m_services.recorder)
        m_services.recorder->endDemo();
    if (completed) {
        if (m_services.defaults)
            m_services.defaults->set(doneKey, true);
        markSeen();
    }
    m_level = 0;
    emit callChanged();
    setStep(std::nullopt);
    emit runningChanged();
}

void GuidedMeetingTour::escapePressed()
{
    finish(false);
}

void GuidedMeetingTour::takeNotesPressed()
{
    if (!m_step || !m_services.recorder || m_services.recorder->demoRunning())
        return;
    m_services.stage->hideDemoCard();
    m_services.recorder->startDemo(script());
}

void GuidedMeetingTour::markSeen()
{
    if (m_seen)
        return;
    m_seen = true;
    if (m_services.defaults)
        m_services.defaults->set(seenKey, true);
    emit seenChanged();
}

void GuidedMeetingTour::tick()
{
    if (!m_step)
        return;
    if (m_services.recorder->demoRunning() && m_colleagueStartedMs) {
        if (m_colleagueVoice) {
            m_elapsed = m_services.sounds->colleaguePlaying()
                ? m_services.sounds->colleagueTime()
                : TourTiming::lastLineEnd(script()) + 1;
        } else {
            m_elapsed = double(m_services.clock->monotonicMs() - *m_colleagueStartedMs) / 1000.0;
        }
        pushDemoCall();
    }
    placeRing();
}

void GuidedMeetingTour::pushDemoCall()
{
    const TourScript& current = script();
    const TourTiming::Captions captions = TourTiming::captionsAt(current, m_elapsed);
    const bool playing = m_colleagueVoice && m_services.sounds->colleaguePlaying();
    m_level = playing ? TourTiming::levelOfPower(m_services.sounds->colleaguePower()) : 0.0f;
    if (!m_callEnded && TourTiming::callOver(current, m_elapsed))
        m_callEnded = true;
    m_services.recorder->updateDemoCall(
        captions.current, captions.lines, m_callEnded ? 0.0f : m_level);
    emit callChanged();
}

void GuidedMeetingTour::placeRing()
{
    std::optional<QRectF> frame;
    if (m_ring == Ring::call) {
        if (const auto call = m_services.stage->callFrame())
            frame = TourTiming::ringFrame(*call, std::nullopt);
    } else if (m_ring == Ring::anchor) {
        if (const auto target = m_services.stage->anchorRect(m_ringAnchor))
            frame = TourTiming::ringFrame(*target, m_services.stage->anchorWindow(m_ringAnchor));
    }
    m_services.stage->placeRing(frame);
}

void GuidedMeetingTour::ringOnCall()
{
    m_ring = Ring::call;
    placeRing();
}

void GuidedMeetingTour::ringOn(TourAnchor anchor)
{
    m_ring = Ring::anchor;
    m_ringAnchor = anchor;
    placeRing();
}

void GuidedMeetingTour::clearRing()
{
    m_ring = Ring::none;
    placeRing();
}

void GuidedMeetingTour::startColleagueVoice()
{
    m_colleagueStartedMs = m_services.clock->monotonicMs();
    m_colleagueVoice = m_services.sounds && m_services.sounds->startColleague(script());
}

QCoro::Task<bool> GuidedMeetingTour::sleep(double seconds, CancelToken token)
{
    QPointer<GuidedMeetingTour> self(this);
    Clock* clock = m_services.clock;
    for (double remaining = seconds; remaining > 1e-9; remaining -= 0.05) {
        if (!self || self->stopped(token))
            co_return false;
        co_await clock->sleep(pollInterval, token);
    }
    co_return self && !self->stopped(token);
}

template<typename Condition>
QCoro::Task<bool> GuidedMeetingTour::until(CancelToken token, Condition condition)
{
    QPointer<GuidedMeetingTour> self(this);
    Clock* clock = m_services.clock;
    while (true) {
        if (!self || self->stopped(token))
            co_return false;
        if (condition())
            co_return true;
        co_await clock->sleep(pollInterval, token);
    }
}

QCoro::Task<bool> GuidedMeetingTour::narrate(int index, CancelToken token)
{
    if (stopped(token))
        co_return false;
    if (!m_services.sounds || !m_services.sounds->playNarration(m_language, index))
        co_return co_await sleep(missingClipPause, token);
    // Only trivially copied captures: a coroutine's by-value lambda is copied into its frame.
    TourSounds* sounds = m_services.sounds.get();
    const auto quiet = [sounds] { return !sounds->narrating(); };
    co_return co_await until(token, quiet);
}

QCoro::Task<> GuidedMeetingTour::ticks(CancelToken token)
{
    QPointer<GuidedMeetingTour> self(this);
    Clock* clock = m_services.clock;
    while (self && !self->stopped(token)) {
        if (!co_await clock->sleep(tickInterval, token) || !self)
            co_return;
        self->tick();
    }
}

QCoro::Task<> GuidedMeetingTour::typeNote(CancelToken token)
{
    QPointer<GuidedMeetingTour> self(this);
    Clock* clock = m_services.clock;
    if (!co_await clock->sleep(1400ms, token) || !self)
        co_return;
    const QString note = noteText(m_language);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, note);
    for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
        if (token.isCancelled() || !self)
            co_return;
        post(notepadSetNotes, note.left(to));
        if (!co_await clock->sleep(typingPause, token) || !self)
            co_return;
    }
}

QCoro::Task<> GuidedMeetingTour::libraryFollowUp(CancelToken token)
{
    QPointer<GuidedMeetingTour> self(this);
    if (!co_await m_services.clock->sleep(3600ms, token) || !self)
        co_return;
    if (self->m_step == Step::library)
        self->ringOn(TourAnchor::meetingsAsk);
}

QCoro::Task<> GuidedMeetingTour::flow(CancelToken token)
{
    QPointer<GuidedMeetingTour> self(this);
    const TourScript current = script();
    TourStage& stage = *m_services.stage;
    TourRecorder& recorder = *m_services.recorder;
    // Every wait gives false once the tour was ended; the flow then stops without a trace.
#define LUMAVERT_TOUR_WAIT(call)                                                                   \
    if (!co_await (call) || !self)                                                                 \
        co_return;

    stage.showStage();
    LUMAVERT_TOUR_WAIT(sleep(0.6, token));
    LUMAVERT_TOUR_WAIT(narrate(0, token));
    stage.showCall();
    LUMAVERT_TOUR_WAIT(sleep(0.4, token));
    ringOnCall();
    LUMAVERT_TOUR_WAIT(narrate(1, token));

    setStep(Step::offer);
    stage.showDemoCard(current.speaker);
    LUMAVERT_TOUR_WAIT(sleep(0.6, token));
    ringOn(TourAnchor::cardPrimary);
    LUMAVERT_TOUR_WAIT(narrate(2, token));

    if (!recorder.demoRunning()) {
        stage.hideDemoCard();
        recorder.startDemo(current);
    }
    setStep(Step::island);
    LUMAVERT_TOUR_WAIT(sleep(0.5, token));
    ringOn(TourAnchor::island);
    LUMAVERT_TOUR_WAIT(narrate(3, token));

    setStep(Step::notes);
    stage.showNotepad();
    post(notepadShowTab, QStringLiteral("My notes"));
    LUMAVERT_TOUR_WAIT(sleep(0.5, token));
    ringOn(TourAnchor::notepadNotes);
    {
        const CancelToken typing;
        m_typing = typing;
        typeNote(typing);
    }
    if (!co_await narrate(4, token) || !self) {
        if (self && m_typing)
            m_typing->cancel();
        co_return;
    }

    setStep(Step::transcript);
    markSeen();
    post(notepadShowTab, QStringLiteral("Transcript"));
    ringOn(TourAnchor::notepadTranscriptTab);
    LUMAVERT_TOUR_WAIT(narrate(5, token));

    setStep(Step::listening);
    ringOn(TourAnchor::notepadTranscript);
    startColleagueVoice();
    const double listened = TourTiming::listeningEnd(current);
    LUMAVERT_TOUR_WAIT(until(token, [this, listened] { return m_elapsed >= listened; }));

    if (m_services.sounds)
        m_services.sounds->fadeColleague(0.16f, 0.8);
    setStep(Step::missed);
    ringOn(TourAnchor::notepadMissed);
    LUMAVERT_TOUR_WAIT(narrate(6, token));
    post(notepadCatchUp);
    LUMAVERT_TOUR_WAIT(sleep(3.2, token));
    post(notepadCloseAnswer);

    setStep(Step::ask);
    ringOn(TourAnchor::notepadAsk);
    LUMAVERT_TOUR_WAIT(narrate(7, token));
    LUMAVERT_TOUR_WAIT(until(token, [this] { return m_callEnded; }));

    setStep(Step::stop);
    ringOn(TourAnchor::notepadStop);
    LUMAVERT_TOUR_WAIT(narrate(8, token));
    recorder.stop();
    ringOn(TourAnchor::notepadSummary);
    LUMAVERT_TOUR_WAIT(until(token, [&recorder] { return recorder.demoMeetingReady(); }));

    stage.hideCall();
    setStep(Step::summary);
    LUMAVERT_TOUR_WAIT(sleep(0.4, token));
    LUMAVERT_TOUR_WAIT(narrate(9, token));

    setStep(Step::library);
    clearRing();
    stage.hideNotepad();
    stage.hideStage();
    post(openSection, QStringLiteral("meetings"));
    LUMAVERT_TOUR_WAIT(sleep(0.9, token));
    ringOn(TourAnchor::meetingsLibrary);
    {
        const CancelToken followUp;
        m_followUp = followUp;
        libraryFollowUp(followUp);
    }
    if (!co_await narrate(10, token) || !self) {
        if (self && m_followUp)
            m_followUp->cancel();
        co_return;
    }

    setStep(Step::done);
    clearRing();
    LUMAVERT_TOUR_WAIT(narrate(11, token));
    LUMAVERT_TOUR_WAIT(sleep(0.6, token));
    finish(true);
#undef LUMAVERT_TOUR_WAIT
}

} // namespace lumavert
