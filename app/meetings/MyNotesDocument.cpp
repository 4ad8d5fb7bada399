#include "app/meetings/MyNotesDocument.h"

#include "base/SavePacing.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/Clock.h"

#include <QDir>

#include <cmath>

namespace lumavert {

MyNotesDocument::MyNotesDocument(
    QUuid meeting, std::shared_ptr<MeetingStore> store, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_meeting(meeting)
    , m_store(std::move(store))
    , m_clock(clock)
{
    if (m_store)
        m_text = m_store->loadMyNotes(m_meeting).text();
}

MyNotesDocument::~MyNotesDocument()
{
    *m_alive = false;
    if (m_token)
        m_token->cancel();
    if (m_pending)
        write();
}

void MyNotesDocument::edit(const QString& text, std::optional<double> at)
{
    if (text == m_text)
        return;
    m_text = text;
    m_at = at;
    emit textChanged();
    if (m_discarded)
        return;
    // A change on top of a pending save keeps its deadline.
    const bool waiting = m_token.has_value();
    m_pending = true;
    // While the disk refuses, the retry writes the newest text; a key writes nothing more.
    if (!m_clock || (m_unsaved && waiting))
        return;
    if (m_token)
        m_token->cancel();
    const qint64 now = m_clock->monotonicMs();
    if (!waiting)
        m_unsavedSinceMs = now;
    schedule(SavePacing { saveDelay, longestUnsaved }.delay(m_unsavedSinceMs, now));
}

void MyNotesDocument::schedule(std::chrono::milliseconds delay)
{
    CancelToken token;
    m_token = token;
    saveLater(delay, token);
}

QCoro::Task<> MyNotesDocument::saveLater(std::chrono::milliseconds delay, CancelToken token)
{
    const std::shared_ptr<bool> alive = m_alive;
    const bool slept = co_await m_clock->sleep(delay, token);
    if (!*alive || !slept || token.isCancelled())
        co_return;
    m_token.reset();
    write();
}

bool MyNotesDocument::flush()
{
    if (m_token)
        m_token->cancel();
    m_token.reset();
    return !m_pending || write();
}

void MyNotesDocument::discard()
{
    if (m_token)
        m_token->cancel();
    m_token.reset();
    m_pending = false;
    m_discarded = true;
}

bool MyNotesDocument::write()
{
    m_pending = false;
    if (!m_store || m_discarded)
        return true;
    // Saving makes the folder: a meeting removed meanwhile must not come back as notes alone.
    if (!QDir(m_store->folderURL(m_meeting)).exists())
        return true;
    // Lines the disk refused keep the times they were typed at.
    const std::vector<MyNotes::Line> before
        = m_unsavedLines ? *m_unsavedLines : m_store->loadMyNotes(m_meeting).lines;
    MyNotes notes;
    notes.lines = MyNotes::update(before, m_text, m_at);
    const bool saved = m_store->saveMyNotes(notes, m_meeting);
    m_pending = !saved;
    if (saved)
        m_unsavedLines.reset();
    else
        m_unsavedLines = notes.lines;
    if (saved != !m_unsaved) {
        m_unsaved = !saved;
        emit unsavedChanged();
    }
    if (!saved) {
        if (m_clock && *m_alive && !m_token)
            schedule(retryDelay);
        return false;
    }
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(didSave), QVariant::fromValue(m_meeting));
    return true;
}

double MyNotesDocument::lineTime(const QDateTime& since, const QDateTime& now)
{
    if (!since.isValid() || !now.isValid())
        return 0;
    const double seconds = double(since.msecsTo(now)) / 1000.0;
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

} // namespace lumavert
