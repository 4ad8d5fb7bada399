#pragma once

#include "app/meetings/MeetingTour.h"
#include "app/meetings/TourParts.h"
#include "base/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

class Clock;
class UserDefaults;

// The guided meetings tour: a narrated demo call on the user's own screen. It dims the screen,
// opens a pretend call, raises the take-notes card, the island and the notepad a real call
// raises, lets the colleague's voice fill the live transcript through the meeting controller's
// demo recording, and ends on the Meetings page, while a ring moves from view to view.
class GuidedMeetingTour final : public MeetingTour
{
    Q_OBJECT
    Q_PROPERTY(QString step READ stepName NOTIFY stepChanged)
    Q_PROPERTY(QString language READ languageName NOTIFY languageChanged)
    Q_PROPERTY(double level READ level NOTIFY callChanged)
    Q_PROPERTY(bool callEnded READ callEnded NOTIFY callChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY callChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY callChanged)
    Q_PROPERTY(QString speaker READ speaker NOTIFY languageChanged)
    Q_PROPERTY(QString title READ title NOTIFY languageChanged)
    Q_PROPERTY(bool seen READ seen NOTIFY seenChanged)

public:
    enum class Step {
        call,
        offer,
        island,
        notes,
        transcript,
        listening,
        missed,
        ask,
        stop,
        summary,
        library,
        done
    };

    static inline const QString seenKey = QStringLiteral("meetingTourSeen");
    static inline const QString doneKey = QStringLiteral("meetingTourDone");
    // Posted on the default centre for the island and the notepad.
    static constexpr const char* islandOpen = "meetingIslandOpen";
    static constexpr const char* notepadShowTab = "meetingNotepadShowTab";
    static constexpr const char* notepadSetNotes = "meetingNotepadSetNotes";
    static constexpr const char* notepadCatchUp = "meetingNotepadCatchUp";
    static constexpr const char* notepadCloseAnswer = "meetingNotepadCloseAnswer";
    static constexpr const char* openSection = "ai.lumavert.openSection";

    struct Services
    {
        Clock* clock = nullptr;
        std::shared_ptr<UserDefaults> defaults = nullptr;
        std::shared_ptr<TourStage> stage = nullptr;
        std::shared_ptr<TourSounds> sounds = nullptr;
        std::shared_ptr<TourRecorder> recorder = nullptr;
    };

    explicit GuidedMeetingTour(Services services, QObject* parent = nullptr);
    ~GuidedMeetingTour() override;

    bool running() const override { return m_step.has_value(); }
    // Ignored while a tour runs or a meeting records.
    void start(TourScript::Language language) override;
    // The language of the user's first preferred language: Persian for "fa…", else English.
    void startAutomatic();
    static TourScript::Language languageFor(const QStringList& preferred);
    // Ends the tour at once; `completed` only when the flow reached its end.
    void finish(bool completed) override;
    // The Escape key while the tour claims it.
    void escapePressed();
    // The demo card's "Take notes": the demo recording starts at once.
    void takeNotesPressed() override;
    void markSeen();

    std::optional<Step> step() const { return m_step; }
    static QString rawValue(Step step);
    QString stepName() const { return m_step ? rawValue(*m_step) : QString(); }
    TourScript::Language language() const { return m_language; }
    QString languageName() const { return TourScript::rawValue(m_language); }
    const TourScript& script() const;
    double level() const { return m_level; }
    bool callEnded() const { return m_callEnded; }
    double elapsed() const { return m_elapsed; }
    QString clockText() const;
    QString speaker() const { return script().speaker; }
    QString title() const { return script().title; }
    bool seen() const { return m_seen; }
    // The text typed into the notepad at the notes step.
    static QString noteText(TourScript::Language language);

    // One tick of the 30 Hz timer; public so tests can step it.
    void tick();

signals:
    void stepChanged();
    void languageChanged();
    void callChanged();
    void seenChanged();
    void runningChanged();

private:
    enum class Ring { none, call, anchor };

    void setStep(std::optional<Step> step);
    void pushDemoCall();
    void placeRing();
    void ringOnCall();
    void ringOn(TourAnchor anchor);
    void clearRing();
    QCoro::Task<bool> sleep(double seconds, CancelToken token);
    QCoro::Task<bool> narrate(int index, CancelToken token);
    // Polls every 50 ms until the condition holds; false once the tour stops.
    template<typename Condition> QCoro::Task<bool> until(CancelToken token, Condition condition);
    QCoro::Task<> flow(CancelToken token);
    QCoro::Task<> ticks(CancelToken token);
    QCoro::Task<> typeNote(CancelToken token);
    QCoro::Task<> libraryFollowUp(CancelToken token);
    bool stopped(const CancelToken& token) const;
    void startColleagueVoice();

    Services m_services;
    std::optional<Step> m_step;
    TourScript::Language m_language = TourScript::Language::english;
    float m_level = 0;
    bool m_callEnded = false;
    double m_elapsed = 0;
    bool m_seen = false;
    std::optional<CancelToken> m_flow;
    std::optional<CancelToken> m_typing;
    std::optional<CancelToken> m_followUp;
    std::optional<qint64> m_colleagueStartedMs;
    bool m_colleagueVoice = false;
    Ring m_ring = Ring::none;
    TourAnchor m_ringAnchor = TourAnchor::cardPrimary;
};

} // namespace lumavert
