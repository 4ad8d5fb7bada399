#include "app/meetings/MeetingNotepad.h"

#include "app/meetings/DesktopPopups.h"
#include "app/meetings/MeetingNotepadSource.h"
#include "app/meetings/MyNotesDocuments.h"
#include "app/pill/TextDirection.h"
#include "core/foundation/NotificationCenter.h"
#include "core/meetings/MeetingText.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QLocale>

namespace lumavert {
namespace {

const QString newNote = QStringLiteral("New note");

} // namespace

MeetingNotepad::MeetingNotepad(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.observe(
        QString::fromLatin1(showTabNotification),
        [this](const QVariant& object) {
            if (object.typeId() != QMetaType::QString)
                return;
            if (const auto tab = tabNamed(object.toString()))
                setTab(*tab);
        },
        this);
    center.observe(
        QString::fromLatin1(setNotesNotification),
        [this](const QVariant& object) {
            if (object.typeId() == QMetaType::QString)
                setNotes(object.toString());
        },
        this);
    center.observe(
        QString::fromLatin1(catchUpNotification), [this](const QVariant&) { catchUp(); }, this);
    center.observe(
        QString::fromLatin1(closeAnswerNotification),
        [this](const QVariant&) { setShowAnswer(false); }, this);
}

MeetingNotepad::~MeetingNotepad()
{
    *m_alive = false;
}

std::optional<QString> MeetingNotepad::tabNamed(const QString& raw)
{
    if (raw == notesTab || raw == transcriptTab || raw == summaryTab)
        return raw;
    return std::nullopt;
}

void MeetingNotepad::setState(State state)
{
    if (state == m_state)
        return;
    const std::optional<QUuid> shownBefore = shownMeetingID();
    const bool recordingBefore = recording();
    m_state = std::move(state);
    emit stateChanged();
    emit tipChanged();
    if (!m_appeared)
        return;
    if (shownMeetingID() != shownBefore)
        loadNotes();
    if (recordingBefore && !recording()) {
        setShowAnswer(false);
        setTab(summaryTab);
    }
}

MeetingNotepad::State MeetingNotepad::stateOf(const MeetingNotepadSource& source)
{
    State state;
    const std::optional<QUuid> shown = source.shownMeetingID();
    if (source.recording()) {
        state.recordingID = shown;
        state.recordingSince = source.recordingSince();
    }
    state.lastMeetingID = shown;
    state.shownMeeting = source.shownMeeting();
    if (const auto live = source.live())
        state.liveApp = live->app;
    state.demo = source.inDemo();
    return state;
}

void MeetingNotepad::follow(MeetingNotepadSource& source)
{
    connect(&source, &MeetingNotepadSource::changed, this,
        [this, &source] { setState(stateOf(source)); });
    setState(stateOf(source));
}

void MeetingNotepad::appeared()
{
    if (m_appeared)
        return;
    loadNotes();
    m_appeared = true;
}

void MeetingNotepad::loadNotes()
{
    const std::optional<QUuid> shown = shownMeetingID();
    if (!shown || m_loadedFor == shown)
        return;
    m_loadedFor = shown;
    // The notes of the meeting left behind are written now, not lost with their delay.
    if (m_document)
        m_document->flush();
    if (m_document)
        disconnect(m_document.get(), nullptr, this, nullptr);
    m_document = m_services.notes ? m_services.notes->open(*shown) : nullptr;
    if (m_document)
        connect(
            m_document.get(), &MyNotesDocument::textChanged, this, &MeetingNotepad::notesChanged);
    if (m_document)
        connect(m_document.get(), &MyNotesDocument::unsavedChanged, this,
            &MeetingNotepad::notesSavedChanged);
    m_looseNotes.clear();
    emit notesChanged();
    emit notesSavedChanged();
    setTab(recording() ? transcriptTab : summaryTab);
}

void MeetingNotepad::setTab(const QString& tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
    if (m_appeared)
        NotificationCenter::defaultCenter().post(QString::fromLatin1(tabChangedNotification), tab);
}

void MeetingNotepad::chooseTab(const QString& tab)
{
    if (const auto named = tabNamed(tab))
        setTab(*named);
}

std::optional<QUuid> MeetingNotepad::shownMeetingID() const
{
    return m_state.recordingID ? m_state.recordingID : m_state.lastMeetingID;
}

QString MeetingNotepad::shownMeetingId() const
{
    const auto shown = shownMeetingID();
    return shown ? shown->toString(QUuid::WithoutBraces).toUpper() : QString();
}

bool MeetingNotepad::inDemo() const
{
    if (m_state.demo)
        return true;
    return m_state.shownMeeting && m_state.shownMeeting->isDemo.value_or(false);
}

QString MeetingNotepad::title() const
{
    const auto& meeting = m_state.shownMeeting;
    if (meeting && meeting->calendarTitle && !meeting->calendarTitle->isEmpty())
        return *meeting->calendarTitle;
    if (!recording() && meeting)
        return meeting->defaultTitle();
    return newNote;
}

bool MeetingNotepad::titleIsPlaceholder() const
{
    return title() == newNote;
}

bool MeetingNotepad::titleRightToLeft() const
{
    return TextDirection::isRightToLeft(title());
}

QString MeetingNotepad::dateChip() const
{
    const auto& meeting = m_state.shownMeeting;
    if (!meeting || !meeting->startedAt.isValid() || !m_services.clock)
        return QStringLiteral("Today");
    const QDate day = meeting->startedAt.toLocalTime().date();
    if (day == m_services.clock->now().toLocalTime().date())
        return QStringLiteral("Today");
    const QLocale shown = MeetingText::shownLocale();
    return shown.toString(day, MeetingText::dateFormat(shown));
}

bool MeetingNotepad::tipShown() const
{
    if (!recording() || inDemo())
        return false;
    return !(m_services.defaults && m_services.defaults->boolean(tipSeenKey).value_or(false));
}

QString MeetingNotepad::notes() const
{
    return m_document ? m_document->text() : m_looseNotes;
}

QString MeetingNotepad::notesNotSaved() const
{
    return m_document && m_document->unsaved() ? QStringLiteral("Not saved: the disk is full")
                                               : QString();
}

void MeetingNotepad::setNotes(const QString& text)
{
    if (!m_document) {
        if (text == m_looseNotes)
            return;
        m_looseNotes = text;
        emit notesChanged();
        return;
    }
    std::optional<double> at;
    if (recording() && m_state.recordingSince && m_services.clock)
        at = MyNotesDocument::lineTime(*m_state.recordingSince, m_services.clock->now());
    m_document->edit(text, at);
}

bool MeetingNotepad::notesRightToLeft() const
{
    return TextDirection::isRightToLeft(notes());
}

void MeetingNotepad::setShowAnswer(bool show)
{
    if (show == m_showAnswer)
        return;
    m_showAnswer = show;
    emit showAnswerChanged();
}

QString MeetingNotepad::stopText() const
{
    return m_confirmStop ? QStringLiteral("Stop notes?") : QStringLiteral("Stop");
}

QString MeetingNotepad::stopLabel() const
{
    return m_confirmStop ? QStringLiteral("Click again to stop meeting notes")
                         : QStringLiteral("Stop meeting notes");
}

void MeetingNotepad::showSplitNote(const QString& note)
{
    if (note.isEmpty())
        return;
    m_splitNote = note;
    emit splitNoteChanged();
    if (m_services.clock)
        clearSplitNoteLater();
}

QCoro::Task<> MeetingNotepad::clearSplitNoteLater()
{
    const std::shared_ptr<bool> alive = m_alive;
    co_await m_services.clock->sleep(splitNoteLength);
    if (!*alive)
        co_return;
    m_splitNote.clear();
    emit splitNoteChanged();
}

void MeetingNotepad::split()
{
    if (recording())
        emit splitRequested();
}

void MeetingNotepad::openInMeetings()
{
    if (const auto shown = shownMeetingID())
        emit openInMeetingsRequested(*shown);
}

void MeetingNotepad::dismissTip()
{
    if (m_services.defaults)
        m_services.defaults->set(tipSeenKey, true);
    emit tipChanged();
    emit tipDismissed();
}

void MeetingNotepad::openMeetingSettings()
{
    dismissTip();
    emit meetingSettingsRequested();
}

void MeetingNotepad::pressStop()
{
    if (!recording())
        return;
    if (m_confirmStop) {
        emit stopRequested();
        setConfirmStop(false);
        return;
    }
    setConfirmStop(true);
    if (m_services.clock)
        resetStopLater();
}

QCoro::Task<> MeetingNotepad::resetStopLater()
{
    const std::shared_ptr<bool> alive = m_alive;
    co_await m_services.clock->sleep(stopConfirmLength);
    if (*alive)
        setConfirmStop(false);
}

void MeetingNotepad::setConfirmStop(bool on)
{
    if (on == m_confirmStop)
        return;
    m_confirmStop = on;
    emit confirmStopChanged();
}

void MeetingNotepad::catchUp()
{
    setShowAnswer(true);
    emit catchUpRequested();
}

void MeetingNotepad::resign()
{
    emit resignRequested();
}

void MeetingNotepad::showHelp(QQuickItem* anchor, const QString& text)
{
    DesktopPopups::showToolTip(anchor, text);
}

void MeetingNotepad::hideHelp()
{
    DesktopPopups::hideToolTip();
}

} // namespace lumavert
