#pragma once

#include "app/meetings/MeetingAskModel.h"
#include "app/meetings/MeetingController.h"
#include "core/meetings/Meeting.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// What the notepad's ask section reads of the meeting controller and asks of it; `changed`
// tells of a new phase, meeting, demo or catch-up.
class MeetingAskSectionSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool recording() const = 0;
    virtual std::optional<QUuid> recordingID() const = 0;
    virtual std::optional<QUuid> lastMeetingID() const = 0;
    virtual bool demoRunning() const = 0;
    virtual MeetingController::CatchUp catchUp() const = 0;
    // Every line heard so far, whatever the transcript tab filters.
    virtual std::vector<Meeting::Segment> liveTranscript() const = 0;
    virtual void requestCatchUp() = 0;
    virtual void dismissCatchUp() = 0;

    static std::unique_ptr<MeetingAskSectionSource> of(MeetingController& controller);

signals:
    void changed();
};

// The notepad's ask section: the ask row ("Ask anything" and "What did I miss?") and the
// answer card above the footer, over the meeting controller's catch-up and an ask model of
// the meeting asked about, made on the first question about it. Main thread only.
class MeetingAskSection final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool fieldEnabled READ fieldEnabled NOTIFY changed)
    // "missed", "send" or "" (no control).
    Q_PROPERTY(QString trailing READ trailing NOTIFY changed)
    Q_PROPERTY(bool missedEnabled READ missedEnabled NOTIFY changed)
    Q_PROPERTY(bool cardShown READ cardShown NOTIFY changed)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
    // The answer with its bracketed times taken out; empty while there is none.
    Q_PROPERTY(QString answerText READ answerText NOTIFY changed)
    Q_PROPERTY(bool answerRightToLeft READ answerRightToLeft NOTIFY changed)
    Q_PROPERTY(bool thinking READ thinking NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QObject* ask READ askObject NOTIFY changed)

public:
    MeetingAskSection(
        MeetingAskSectionSource& source, MeetingAskModel::Services asks, QObject* parent = nullptr);
    ~MeetingAskSection() override;

    // The record the notepad shows (none: nothing is shown); a question asks about it.
    void setShownMeeting(std::optional<Meeting> meeting);

    QString question() const { return m_question; }
    void setQuestion(const QString& question);
    QString placeholder() const;
    bool fieldEnabled() const { return !inDemo(); }
    QString trailing() const;
    bool missedEnabled() const;
    bool cardShown() const;
    QString cardTitle() const;
    QString answerText() const;
    bool answerRightToLeft() const;
    bool thinking() const;
    QString errorText() const;
    MeetingAskModel* ask() const { return m_ask.get(); }
    bool showAnswer() const { return m_showAnswer; }

    Q_INVOKABLE void send();
    Q_INVOKABLE void whatDidIMiss();
    Q_INVOKABLE void closeAnswer();
    // The answer without its bracketed times, as plain text.
    Q_INVOKABLE void copyAnswer();

    // "What did I miss? · 3:10–13:10".
    static QString catchUpTitle(double from, double to);

signals:
    void questionChanged();
    void changed();

private:
    QObject* askObject() const { return m_ask.get(); }
    bool inDemo() const;
    // The answer as it came, citations still in; none while there is none.
    std::optional<QString> rawAnswer() const;
    void setShowAnswer(bool show);
    void sourceChanged();

    MeetingAskSectionSource& m_source;
    MeetingAskModel::Services m_asks;
    std::unique_ptr<MeetingAskModel> m_ask;
    std::optional<Meeting> m_shown;
    QString m_question;
    bool m_showAnswer = false;
    bool m_wasRecording = false;
};

} // namespace lumavert
