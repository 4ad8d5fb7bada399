#include "app/meetings/MyNotesDocument.h"

#include "core/base/SavePacing.h"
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
    if (m_token)
        m_token->cancel();
    m_pending = true;
    if (!m_clock)
        return;
    const qint64 now = m_clock->monotonicMs();
    if (!waiting)
        m_unsavedSinceMs = now;
    CancelToken token;
    m_token = token;
    saveLater(SavePacing { saveDelay, longestUnsaved }.delay(m_unsavedSinceMs, now), token);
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

void MyNotesDocument::flush()
{
    if (m_token)
        m_token->cancel();
    m_token.reset();
    if (m_pending)
        write();
}

void MyNotesDocument::discard()
{
    if (m_token)
        m_token->cancel();
    m_token.reset();
    m_pending = false;
    m_discarded = true;
}

void MyNotesDocument::write()
{
    m_pending = false;
    if (!m_store || m_discarded)
        return;
    // Saving makes the folder: a meeting removed meanwhile must not come back as notes alone.
    if (!QDir(m_store->folderURL(m_meeting)).exists())
        return;
    const MyNotes stored = m_store->loadMyNotes(m_meeting);
    MyNotes notes;
    notes.lines = MyNotes::update(stored.lines, m_text, m_at);
    m_store->saveMyNotes(notes, m_meeting);
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(didSave), QVariant::fromValue(m_meeting));
}

double MyNotesDocument::lineTime(const QDateTime& since, const QDateTime& now)
{
    if (!since.isValid() || !now.isValid())
        return 0;
    const double seconds = double(since.msecsTo(now)) / 1000.0;
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

} // namespace lumavert
