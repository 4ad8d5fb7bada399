#pragma once

#include "app/meetings/MeetingAskThreads.h"
#include "base/CancelToken.h"
#include "core/meetings/Meeting.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace lumavert {

class Clock;
class TextModel;

// What answers the questions about meetings: a text model made anew for every question, so
// that a key or endpoint changed in Settings counts at the next one.
class MeetingAskAnswering
{
public:
    virtual ~MeetingAskAnswering() = default;
    virtual std::shared_ptr<TextModel> make() = 0;

    // The Gemini text model on the stored key and the settings' endpoint, over a client of its
    // own.
    static std::shared_ptr<MeetingAskAnswering> gemini();
};

// The questions and answers about one stored meeting, recording, voice message or transcript:
// one question at a time goes to the text model with the meeting's transcript, summary and the
// person's own notes; every answer joins the meeting's shared thread. Main thread only.
class MeetingAskModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString meetingId READ meetingId CONSTANT)
    // {id, question, answer (citations taken out), times: [{seconds, label}] (at most 6)},
    // oldest first.
    Q_PROPERTY(QVariantList exchanges READ exchanges NOTIFY threadChanged)
    Q_PROPERTY(int exchangeCount READ exchangeCount NOTIFY threadChanged)
    Q_PROPERTY(QString pending READ pendingText NOTIFY pendingChanged)
    Q_PROPERTY(bool answering READ answering NOTIFY pendingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
    // The wording of the meeting's kind.
    Q_PROPERTY(QString subjectLabel READ subjectLabel NOTIFY meetingChanged)
    Q_PROPERTY(QStringList hints READ hints NOTIFY meetingChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY meetingChanged)
    // The example question the closed bar's placeholder shows, turning every 4 s while the bar
    // is shown and not held (it is held while the field has the focus or text).
    Q_PROPERTY(int hint READ hint NOTIFY hintChanged)
    Q_PROPERTY(bool hintsHeld READ hintsHeld WRITE setHintsHeld NOTIFY hintChanged)

public:
    static constexpr int earlierExchanges = 4;
    static constexpr int shownTimes = 6;
    static constexpr std::chrono::milliseconds hintTurn { 4000 };

    struct Services
    {
        std::shared_ptr<MeetingAskThreads> threads;
        std::shared_ptr<MeetingAskAnswering> answering;
        Clock* clock = nullptr;
    };

    // `meeting`: the record that `submit` asks about until `setMeeting` hands in another copy.
    MeetingAskModel(Meeting meeting, Services services, QObject* parent = nullptr);
    ~MeetingAskModel() override;

    const QUuid& meetingID() const { return m_meetingID; }
    QString meetingId() const;
    const MeetingAskThread& thread() const { return m_thread->thread(); }
    const std::optional<QString>& pending() const { return m_pending; }
    const std::optional<QString>& error() const { return m_error; }
    bool open() const { return m_open; }
    void setOpen(bool open);
    // The owner's current copy of the record; another meeting's record is refused.
    void setMeeting(const Meeting& meeting);

    // Returns at once; the answer arrives through the properties. Dropped when blank or while
    // another question is answered.
    void ask(const QString& question, const Meeting& meeting);
    // The views' form: asks about the record last handed in. False when the question was not
    // taken (blank, or another is being answered), so the field can keep its text.
    Q_INVOKABLE bool submit(const QString& question);
    // Ends the current question without an answer.
    Q_INVOKABLE void stop();
    // Forgets every question and answer of the meeting.
    Q_INVOKABLE void clear();

    QVariantList exchanges() const;
    int exchangeCount() const { return int(thread().exchanges.size()); }
    QString pendingText() const { return m_pending.value_or(QString()); }
    bool answering() const { return m_pending.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    QString subjectLabel() const;
    QStringList hints() const;
    QStringList suggestions() const;
    int hint() const { return m_hint; }
    bool hintsHeld() const { return m_hintsHeld; }
    void setHintsHeld(bool held);
    // The bar is shown (the hints turn) or removed.
    Q_INVOKABLE void setHintsShown(bool shown);

    // An answer as blocks of {bullet, markup}, as the Ask panel shows them.
    Q_INVOKABLE QVariantList blocks(const QString& answer) const;
    Q_INVOKABLE bool answerRightToLeft(const QString& answer) const;
    // The first letter of `text` is of a right-to-left script.
    Q_INVOKABLE bool startsRightToLeft(const QString& text) const;

    // The kind of a record in lower case: "meeting", "voice message", "recording", "transcript".
    static QString kindWord(const Meeting& meeting);

    static inline const QString nothingToAnswer
        = QStringLiteral("There's nothing in this meeting's notes to answer from yet.");
    static inline const QString noKey
        = QStringLiteral("Add your Gemini key in Settings to ask about meetings.");
    static inline const QString failed = QStringLiteral("Couldn't get an answer. Try again.");

signals:
    void threadChanged();
    void pendingChanged();
    void errorChanged();
    void openChanged();
    void meetingChanged();
    void hintChanged();

private:
    QCoro::Task<> run(QString prompt, QString question, quint64 generation, CancelToken token);
    void setPending(std::optional<QString> pending);
    void setError(std::optional<QString> error);
    void endRun();
    QCoro::Task<> turnHints(CancelToken token);

    QUuid m_meetingID;
    Meeting m_meeting;
    Services m_services;
    std::shared_ptr<SharedMeetingAskThread> m_thread;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<QString> m_pending;
    std::optional<QString> m_error;
    bool m_open = false;
    std::optional<CancelToken> m_task;
    // Each accepted question and each Stop starts a new generation: a run of an older one
    // changes nothing when it ends.
    quint64 m_generation = 0;
    int m_hint = 0;
    bool m_hintsHeld = false;
    bool m_hintsShown = false;
    // Set while the hints turn: only shown and not held, so nothing wakes for a bar off screen.
    std::optional<CancelToken> m_hintsToken;
    void turnHintsWhileSeen();
};

} // namespace lumavert
