#pragma once

#include "app/meetings/MeetingPageActions.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"
#include "core/meetings/MeetingText.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <memory>
#include <vector>

namespace lumavert::test {

// A recorded meeting, ready, with notes and a two-speaker transcript.
inline Meeting readyMeeting(const QString& title, const QDateTime& start)
{
    Meeting meeting(QUuid::createUuid(), start, true);
    meeting.title = title;
    meeting.duration = 1830;
    meeting.status = Meeting::Status::ready();
    meeting.summary = QStringLiteral("We agreed to ship the beta on Friday.");
    meeting.keyPoints = QStringList { QStringLiteral("The beta is feature complete") };
    meeting.decisions = QStringList { QStringLiteral("Ship on Friday") };
    meeting.openQuestions = QStringList { QStringLiteral("Who writes the release notes?") };
    meeting.actionItems = QStringList { QStringLiteral("Robin: send the deck"),
        QStringLiteral("Sam: book a room") };
    meeting.topics = std::vector<Meeting::Topic> { { QStringLiteral("Release plan"), 12.0,
        { QStringLiteral("Beta on Friday"), QStringLiteral("Notes by Thursday") } } };
    meeting.transcript = {
        { QStringLiteral("You"), QStringLiteral("Shall we ship on Friday?"), 10.0 },
        { QStringLiteral("Speaker 1"), QStringLiteral("Friday works for me."), 20.0 },
        { QStringLiteral("Speaker 1"), QStringLiteral("I will send the deck."), 31.0 },
        { QStringLiteral("You"), QStringLiteral("Great, thanks."), 40.0 },
    };
    return meeting;
}

// Waits until the Meetings page has read and searched what it was asked to: that work runs on
// a thread of its own. False when it still works after `timeoutMs`.
template<typename Page> bool settle(const Page& page, int timeoutMs = 30000)
{
    if (page.working()) {
        QEventLoop loop;
        QObject::connect(&page, &Page::workingChanged, &loop, [&] {
            if (!page.working())
                loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !page.working();
}

// The meeting controller's operations over a store, as the controller applies them, with a
// record of what was asked.
class FakePageActions final : public MeetingPageActions
{
public:
    explicit FakePageActions(std::shared_ptr<MeetingStore> store)
        : store(std::move(store))
    {
    }

    void renameSpeaker(const QUuid& meeting, const QString& label, const QString& name) override
    {
        calls.push_back(QStringLiteral("renameSpeaker %1 %2").arg(label, name));
        store->update(meeting, [&](Meeting& stored) {
            if (auto renamed = MeetingText::renameSpeaker(stored, label, name.trimmed()))
                stored = *renamed;
        });
    }
    void renameMeeting(const QUuid& meeting, const QString& title) override
    {
        calls.push_back(QStringLiteral("renameMeeting ") + title);
        store->update(meeting, [&](Meeting& stored) { stored.title = title; });
    }
    void editTranscriptLine(const QUuid& meeting, qsizetype index, const QString& text) override
    {
        calls.push_back(QStringLiteral("editTranscriptLine %1 %2").arg(index).arg(text));
        store->update(
            meeting, [&](Meeting& stored) { stored = MeetingText::editLine(stored, index, text); });
    }
    void deleteMeeting(const QUuid& meeting) override
    {
        calls.push_back(QStringLiteral("deleteMeeting"));
        store->remove(meeting);
    }
    void rewriteNotes(const QUuid&, const std::optional<QString>& language) override
    {
        calls.push_back(QStringLiteral("rewriteNotes ") + language.value_or(QStringLiteral("-")));
    }
    void processMeeting(const QUuid&) override
    {
        calls.push_back(QStringLiteral("processMeeting"));
    }
    void startRecording() override { calls.push_back(QStringLiteral("startRecording")); }
    void stopRecording() override { calls.push_back(QStringLiteral("stopRecording")); }

    std::shared_ptr<MeetingStore> store;
    std::vector<QString> calls;
};

} // namespace lumavert::test
