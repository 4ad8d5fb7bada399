#include "app/meetings/MeetingsPageModel.h"

#include "app/meetings/MeetingPageTexts.h"
#include "app/ui/KeyedListModel.h"
#include "core/meetings/MeetingLibrary.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QLocale>

#include <algorithm>

namespace lumavert {
namespace {

QString statusWord(const Meeting& meeting)
{
    switch (meeting.status.value) {
    case Meeting::Status::Case::processing:
        return QStringLiteral("processing");
    case Meeting::Status::Case::failed:
        return QStringLiteral("failed");
    case Meeting::Status::Case::recording:
    case Meeting::Status::Case::ready:
        break;
    }
    return QStringLiteral("ready");
}

std::optional<QUuid> parsedId(const QString& id)
{
    const QUuid parsed = QUuid::fromString(id);
    if (parsed.isNull())
        return std::nullopt;
    return parsed;
}

} // namespace

MeetingsPageModel::MeetingsPageModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_rows(new KeyedListModel({ "title", "subtitle", "status", "statusText" }, this))
{
    if (m_services.imports)
        connect(m_services.imports, &ImportQueue::finishingChanged, this, [this] {
            applyRows();
            if (m_detail)
                m_detail->setMeeting(m_detail->meeting(), true);
        });
    reload();
}

MeetingsPageModel::~MeetingsPageModel() = default;

QObject* MeetingsPageModel::rows() const
{
    return m_rows;
}

std::optional<ImportQueue::Stage> MeetingsPageModel::finishingStage(const QUuid& id) const
{
    if (!m_services.imports)
        return std::nullopt;
    const auto found = m_services.imports->finishing().constFind(id);
    if (found == m_services.imports->finishing().cend())
        return std::nullopt;
    return *found;
}

std::vector<const Meeting*> MeetingsPageModel::listed() const
{
    std::vector<const Meeting*> shown;
    for (const Meeting& meeting : m_meetings) {
        if (meeting.kind() == Meeting::Kind::meeting
            && meeting.status.value != Meeting::Status::Case::recording)
            shown.push_back(&meeting);
    }
    return shown;
}

void MeetingsPageModel::reload()
{
    m_meetings = m_services.store ? m_services.store->loadAll() : std::vector<Meeting>();
    std::stable_sort(m_meetings.begin(), m_meetings.end(),
        [](const Meeting& a, const Meeting& b) { return a.startedAt > b.startedAt; });
    applyRows();
    showOpen();
}

void MeetingsPageModel::meetingChanged(const QString& id)
{
    const auto parsed = parsedId(id);
    if (!parsed || !m_services.store) {
        reload();
        return;
    }
    const auto found = std::find_if(m_meetings.begin(), m_meetings.end(),
        [&](const Meeting& meeting) { return meeting.id == *parsed; });
    const auto stored = m_services.store->load(*parsed);
    if (stored && found != m_meetings.end()) {
        *found = *stored;
    } else if (found != m_meetings.end()) {
        m_meetings.erase(found);
    } else if (stored) {
        m_meetings.push_back(*stored);
    }
    std::stable_sort(m_meetings.begin(), m_meetings.end(),
        [](const Meeting& a, const Meeting& b) { return a.startedAt > b.startedAt; });
    applyRows();
    showOpen();
}

void MeetingsPageModel::applyRows()
{
    const std::vector<const Meeting*> shown = listed();
    std::vector<std::pair<const Meeting*, std::optional<QString>>> results;
    if (MeetingPageTexts::trimmedSpaces(m_query).isEmpty()) {
        for (const Meeting* meeting : shown)
            results.emplace_back(meeting, std::nullopt);
    } else {
        std::vector<Meeting> pool;
        pool.reserve(shown.size());
        for (const Meeting* meeting : shown)
            pool.push_back(*meeting);
        const auto store = m_services.store;
        const auto matches = MeetingLibrary::search(m_query, pool, [store](const Meeting& meeting) {
            return store ? store->loadMyNotes(meeting.id).text() : QString();
        });
        for (const auto& match : matches) {
            const auto it = std::find_if(shown.begin(), shown.end(),
                [&](const Meeting* meeting) { return meeting->id == match.id; });
            if (it != shown.end())
                results.emplace_back(*it, match.snippet);
        }
    }
    std::vector<KeyedListModel::Row> rows;
    const QLocale locale;
    for (const auto& [meeting, snippet] : results) {
        const QString status = statusWord(*meeting);
        rows.push_back({ meeting->id.toString(QUuid::WithoutBraces),
            { meeting->defaultTitle(), MeetingPageTexts::rowSubtitle(*meeting, snippet, locale),
                status,
                status == u"processing"
                    ? MeetingPageTexts::progressText(*meeting, finishingStage(meeting->id))
                    : QString() } });
    }
    m_rows->apply(std::move(rows));
    emit listChanged();
}

void MeetingsPageModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    applyRows();
    emit queryChanged();
}

QString MeetingsPageModel::openId() const
{
    return m_detail ? m_detail->meetingId() : QString();
}

void MeetingsPageModel::open(const QString& id)
{
    const auto parsed = parsedId(id);
    if (!parsed)
        return;
    m_openId = parsed;
    showOpen();
}

void MeetingsPageModel::takePendingOpen(const QUuid& id)
{
    m_openId = id;
    m_keepOpen = true;
    showOpen();
}

void MeetingsPageModel::pageShown()
{
    if (!std::exchange(m_keepOpen, false))
        back();
}

void MeetingsPageModel::back()
{
    m_openId.reset();
    showOpen();
}

void MeetingsPageModel::showOpen()
{
    const Meeting* found = nullptr;
    if (m_openId) {
        for (const Meeting& meeting : m_meetings) {
            if (meeting.id == *m_openId && meeting.kind() == Meeting::Kind::meeting)
                found = &meeting;
        }
    }
    if (!found) {
        // The open id stays: should the record come back, its page shows again.
        if (m_detail) {
            m_detail->flushNotes();
            m_detail.reset();
            emit openChanged();
        }
        return;
    }
    if (m_detail && m_detail->meeting().id == found->id) {
        m_detail->setMeeting(*found);
        m_detail->setBusy(m_rewriting.contains(found->id), m_reviewing.contains(found->id),
            m_writingTopics.contains(found->id));
        return;
    }
    if (m_detail)
        m_detail->flushNotes();
    MeetingDetailModel::Services services { m_services.store, m_services.actions, m_services.clock,
        m_services.defaults, m_services.dialogs, nullptr, m_services.userName, m_services.imports,
        m_services.notes };
    m_detail = std::make_unique<MeetingDetailModel>(*found, std::move(services));
    m_detail->setBusy(m_rewriting.contains(found->id), m_reviewing.contains(found->id),
        m_writingTopics.contains(found->id));
    connect(m_detail.get(), &MeetingDetailModel::backRequested, this, &MeetingsPageModel::back,
        Qt::QueuedConnection);
    emit openChanged();
}

void MeetingsPageModel::setRecording(const std::optional<QDateTime>& since)
{
    if (since == m_since)
        return;
    m_since = since;
    emit recordingChanged();
}

void MeetingsPageModel::setLevels(double mic, double system, bool capturingSystemAudio)
{
    m_micLevel = mic;
    m_systemLevel = system;
    m_capturingSystemAudio = capturingSystemAudio;
    emit levelsChanged();
}

void MeetingsPageModel::setLastError(const QString& message)
{
    if (message == m_lastError)
        return;
    m_lastError = message;
    emit lastErrorChanged();
}

void MeetingsPageModel::setBusy(
    const QSet<QUuid>& rewriting, const QSet<QUuid>& reviewing, const QSet<QUuid>& writingTopics)
{
    m_rewriting = rewriting;
    m_reviewing = reviewing;
    m_writingTopics = writingTopics;
    if (m_detail) {
        const QUuid id = m_detail->meeting().id;
        m_detail->setBusy(
            rewriting.contains(id), reviewing.contains(id), writingTopics.contains(id));
    }
}

void MeetingsPageModel::setTourRunning(bool running)
{
    if (running == m_tourRunning)
        return;
    m_tourRunning = running;
    emit tourChanged();
}

bool MeetingsPageModel::tourSeen() const
{
    if (!m_services.defaults)
        return false;
    const auto seen = m_services.defaults->object(tourSeenKey);
    return seen && seen->toBool();
}

QStringList MeetingsPageModel::askHints() const
{
    return { QStringLiteral("Ask across your meetings…"),
        QStringLiteral("What was left open in my last meeting?"),
        QStringLiteral("What did I promise to do this week?"),
        QStringLiteral("What did we decide about pricing?") };
}

QString MeetingsPageModel::elapsedText() const
{
    if (!m_since || !m_services.clock)
        return MeetingPageTexts::clockText(0);
    return MeetingPageTexts::clockText(double(m_since->msecsTo(m_services.clock->now())) / 1000.0);
}

void MeetingsPageModel::startRecording()
{
    if (m_services.actions && !m_tourRunning)
        m_services.actions->startRecording();
}

void MeetingsPageModel::stopRecording()
{
    if (m_services.actions)
        m_services.actions->stopRecording();
}

void MeetingsPageModel::startTour()
{
    if (m_tourRunning || recording())
        return;
    emit tourRequested();
}

void MeetingsPageModel::importGranola()
{
    if (m_services.importer)
        m_services.importer->importGranola();
}

void MeetingsPageModel::importTranscripts()
{
    if (m_services.importer)
        m_services.importer->importTranscripts();
}

bool MeetingsPageModel::ask(const QString& question)
{
    const QString trimmed = question.trimmed();
    if (trimmed.isEmpty())
        return false;
    emit askRequested(trimmed);
    return true;
}

void MeetingsPageModel::openNotepad()
{
    emit notepadRequested();
}

void MeetingsPageModel::openMeetingSettings()
{
    emit meetingSettingsRequested();
}

void MeetingsPageModel::openCallAudioSettings()
{
    emit callAudioSettingsRequested();
}

} // namespace lumavert
