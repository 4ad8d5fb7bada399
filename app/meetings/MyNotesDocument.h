#pragma once

#include "base/CancelToken.h"
#include "core/meetings/MeetingStore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;

// The person's own notes of one meeting, as every editor of them shares them: the notepad and
// the meeting's page show one text, and a change in either is saved once, a moment after the
// typing stops, or while typing goes on, at most `longestUnsaved` after the first change not on
// disk, as drafts are. A pending save is written when asked (the editor moves to another meeting,
// the application quits) and dropped when the meeting is deleted; loading never writes. A save
// the disk refuses keeps the text in memory, unsaved, and is tried again every `retryDelay`.
class MyNotesDocument final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds saveDelay { 400 };
    static constexpr std::chrono::milliseconds longestUnsaved { 2000 };
    static constexpr std::chrono::milliseconds retryDelay { 5000 };
    // Posted with the meeting's id after its notes were written, on the writing thread: the
    // library's search reads them again.
    static constexpr const char* didSave = "ai.lumavert.myNotesDidSave";

    // `clock` may be none: a change is then written only by `flush`.
    MyNotesDocument(QUuid meeting, std::shared_ptr<MeetingStore> store, Clock* clock,
        QObject* parent = nullptr);
    // A pending save still lands.
    ~MyNotesDocument() override;

    const QUuid& meeting() const { return m_meeting; }
    const QString& text() const { return m_text; }
    bool pending() const { return m_pending; }
    // The last save failed and the text is not yet on the disk.
    bool unsaved() const { return m_unsaved; }

    // The person changed the text; its new lines carry `at`, the seconds into the recording
    // (none when nothing records).
    void edit(const QString& text, std::optional<double> at);
    // Writes a pending save now; false when the text is still not on the disk.
    bool flush();
    // The meeting is gone: nothing pending is written, and no later change writes either.
    void discard();

    // The seconds from the recording's start to `now`; a start in the future or a time that is
    // not a number reads 0, so that no line carries a time before the recording.
    static double lineTime(const QDateTime& since, const QDateTime& now);

signals:
    // The text changed, by either editor.
    void textChanged();
    void unsavedChanged();

private:
    QCoro::Task<> saveLater(std::chrono::milliseconds delay, CancelToken token);
    bool write();
    void schedule(std::chrono::milliseconds delay);

    QUuid m_meeting;
    std::shared_ptr<MeetingStore> m_store;
    Clock* m_clock = nullptr;
    QString m_text;
    std::optional<double> m_at;
    qint64 m_unsavedSinceMs = 0;
    bool m_pending = false;
    bool m_unsaved = false;
    std::optional<std::vector<MyNotes::Line>> m_unsavedLines;
    bool m_discarded = false;
    std::optional<CancelToken> m_token;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumavert
