#include "app/meetings/MeetingsPageModel.h"

#include "app/meetings/GranolaLibraryImport.h"
#include "app/meetings/MeetingDrops.h"
#include "app/meetings/MeetingPageTexts.h"
#include "app/meetings/MeetingSetupCard.h"
#include "app/meetings/MeetingTodayCard.h"
#include "app/meetings/MyNotesDocument.h"
#include "app/ui/KeyedListModel.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/foundation/NotificationCenter.h"
#include "core/meetings/MeetingLibrary.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorofuture.h>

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

const QString seriesPrefix = QStringLiteral("series:");
const QString folderPrefix = QStringLiteral("folder:");

QString chipKey(const MeetingsPageModel::Filter& filter)
{
    switch (filter.value) {
    case MeetingsPageModel::Filter::Case::series:
        return seriesPrefix + filter.name;
    case MeetingsPageModel::Filter::Case::folder:
        return folderPrefix + filter.name;
    case MeetingsPageModel::Filter::Case::all:
        break;
    }
    return QStringLiteral("all");
}

bool admits(const MeetingsPageModel::Filter& filter, const Meeting& meeting)
{
    switch (filter.value) {
    case MeetingsPageModel::Filter::Case::series:
        return MeetingLibrary::isInSeries(meeting, filter.name);
    case MeetingsPageModel::Filter::Case::folder:
        return meeting.folder == filter.name;
    case MeetingsPageModel::Filter::Case::all:
        break;
    }
    return true;
}

#ifdef LUMAVERT_DEBUG_HOOKS
// Posted only by a developer (from a debugger): its object, a QUuid, is the meeting to open;
// anything else shows the library.
constexpr const char* debugOpenMeeting = "ai.lumavert.debugOpenMeeting";
#endif

} // namespace

MeetingsPageModel::MeetingsPageModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_rows(new KeyedListModel({ "title", "subtitle", "status", "statusText" }, this))
    , m_chips(new KeyedListModel({ "title", "symbol", "on" }, this))
{
    m_setup = new MeetingSetupCard({ m_services.defaults, m_services.accessibility }, this);
    if (m_services.calendar && m_services.clock)
        m_today = new MeetingTodayCard({ m_services.calendar, m_services.clock }, this);
    if (m_services.importsFolder.isEmpty())
        m_services.importsFolder = MeetingDrops::defaultImportsFolder();
    if (m_services.imports)
        connect(m_services.imports, &ImportQueue::stagesChanged, this, [this] {
            applyRows();
            if (m_detail)
                m_detail->setMeeting(m_detail->meeting(), true);
        });
#ifdef LUMAVERT_DEBUG_HOOKS
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(debugOpenMeeting),
        [this](const QVariant& object) {
            // The page lives on the main thread; a post from elsewhere is queued there.
            runOn(this, [this, object] {
                if (object.metaType() == QMetaType::fromType<QUuid>()) {
                    m_openId = object.value<QUuid>();
                    showOpen();
                } else {
                    back();
                }
            });
        },
        this);
#endif
    if (!m_services.store) {
        m_loading = false;
        applyChips();
        applyRows();
        return;
    }
    m_loader = new MeetingLibraryLoader(std::make_unique<MeetingLibraryIndex>(*m_services.store,
                                            MeetingLibraryIndex::defaultPath(*m_services.store)),
        this);
    connect(m_loader, &MeetingLibraryLoader::changed, this, &MeetingsPageModel::take);
    connect(m_loader, &MeetingLibraryLoader::searched, this, &MeetingsPageModel::takeMatches);
    connect(m_loader, &MeetingLibraryLoader::workingChanged, this, [this] {
        if (m_loading && !m_loader->working()) {
            m_loading = false;
            emit loadingChanged();
            emit listChanged();
        }
        emit workingChanged();
    });
    // Notes saved by any editor: the search reads them again.
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MyNotesDocument::didSave),
        [this](const QVariant& object) {
            if (!object.canConvert<QUuid>())
                return;
            const QUuid id = object.value<QUuid>();
            runOn(this, [this, id] { m_loader->refresh(id); });
        },
        this);
    m_loader->load();
}

MeetingsPageModel::~MeetingsPageModel() = default;

bool MeetingsPageModel::working() const
{
    return m_loader && m_loader->working();
}

QObject* MeetingsPageModel::rows() const
{
    return m_rows;
}

QObject* MeetingsPageModel::chips() const
{
    return m_chips;
}

bool MeetingsPageModel::showsChips() const
{
    return m_chips->count() > 1;
}

QObject* MeetingsPageModel::setupCard() const
{
    return m_setup;
}

QObject* MeetingsPageModel::todayCard() const
{
    return m_today;
}

std::optional<ImportQueue::Stage> MeetingsPageModel::finishingStage(const QUuid& id) const
{
    if (!m_services.imports)
        return std::nullopt;
    const auto found = m_services.imports->stages().constFind(id);
    if (found == m_services.imports->stages().cend())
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

std::vector<QUuid> MeetingsPageModel::listedIds() const
{
    std::vector<QUuid> ids;
    for (const Meeting* meeting : listed())
        ids.push_back(meeting->id);
    return ids;
}

void MeetingsPageModel::reload()
{
    if (m_loader)
        m_loader->reload();
}

void MeetingsPageModel::meetingChanged(const QString& id)
{
    const auto parsed = parsedId(id);
    if (!parsed) {
        reload();
        return;
    }
    if (m_loader)
        m_loader->refresh(*parsed);
}

void MeetingsPageModel::take(const MeetingLibraryChange& change, bool whole)
{
    QSet<QUuid> touched;
    if (whole) {
        for (const Meeting& meeting : m_meetings)
            touched.insert(meeting.id);
        m_meetings = change.listed;
        m_rowTexts.clear();
    } else {
        const QSet<QUuid> gone(change.removed.begin(), change.removed.end());
        std::erase_if(
            m_meetings, [&](const Meeting& meeting) { return gone.contains(meeting.id); });
        QHash<QUuid, std::size_t> at;
        for (std::size_t i = 0; i < m_meetings.size(); ++i)
            at.insert(m_meetings[i].id, i);
        for (const Meeting& meeting : change.listed) {
            if (const auto found = at.constFind(meeting.id); found != at.cend()) {
                m_meetings[*found] = meeting;
            } else {
                at.insert(meeting.id, m_meetings.size());
                m_meetings.push_back(meeting);
            }
        }
        for (const QUuid& id : change.removed) {
            touched.insert(id);
            m_rowTexts.remove(id);
        }
    }
    for (const Meeting& meeting : change.listed) {
        touched.insert(meeting.id);
        m_rowTexts.remove(meeting.id);
    }
    const auto newer = [](const Meeting& a, const Meeting& b) { return a.startedAt > b.startedAt; };
    // Records are large: the list comes sorted, and one changed record seldom moves.
    if (!std::is_sorted(m_meetings.begin(), m_meetings.end(), newer))
        std::stable_sort(m_meetings.begin(), m_meetings.end(), newer);
    m_setup->setMeetings(m_meetings);
    applyChips();
    // The answer shown may have changed with the records: asked again, shown meanwhile as it was.
    if (!MeetingPageTexts::trimmedSpaces(m_query).isEmpty())
        search();
    applyRows();
    if (m_openId && touched.contains(*m_openId))
        reopen();
}

void MeetingsPageModel::search()
{
    if (m_loader)
        m_loader->search(m_query, listedIds());
}

void MeetingsPageModel::takeMatches(
    const QString& query, const std::vector<MeetingLibrary::Match>& matches)
{
    // An answer to an earlier text of the field is never shown.
    if (query != m_query)
        return;
    QHash<QUuid, std::optional<QString>> found;
    for (const MeetingLibrary::Match& match : matches)
        found.insert(match.id, match.snippet);
    m_shownQuery = query;
    m_matches = std::move(found);
    applyRows();
}

void MeetingsPageModel::applyRows()
{
    MeetingPageTexts::RowDates dates { QLocale() };
    const bool searched = m_matches && !MeetingPageTexts::trimmedSpaces(m_shownQuery).isEmpty();
    const std::vector<const Meeting*> library = listed();
    std::vector<KeyedListModel::Row> rows;
    rows.reserve(library.size());
    for (const Meeting* meeting : library) {
        if (!admits(m_filter, *meeting))
            continue;
        std::optional<QString> snippet;
        if (searched) {
            const auto match = m_matches->constFind(meeting->id);
            if (match == m_matches->cend())
                continue;
            snippet = *match;
        }
        auto text = m_rowTexts.find(meeting->id);
        if (text == m_rowTexts.end()) {
            const QString lead = MeetingPageTexts::rowSubtitleLead(*meeting, dates);
            text = m_rowTexts.insert(meeting->id,
                { meeting->id.toString(QUuid::WithoutBraces), meeting->defaultTitle(), lead,
                    MeetingPageTexts::rowSubtitle(lead, *meeting, std::nullopt) });
        }
        const QString status = statusWord(*meeting);
        rows.push_back({ text->key,
            { text->title,
                snippet ? MeetingPageTexts::rowSubtitle(text->lead, *meeting, snippet)
                        : text->subtitle,
                status,
                status == u"processing"
                    ? MeetingPageTexts::progressText(*meeting, finishingStage(meeting->id))
                    : QString() } });
    }
    m_rows->apply(std::move(rows));
    emit listChanged();
}

void MeetingsPageModel::applyChips()
{
    const std::vector<const Meeting*> library = listed();
    std::vector<KeyedListModel::Row> chips;
    const auto add = [&](const Filter& filter, const QString& title, const QString& symbol) {
        chips.push_back({ chipKey(filter), { title, symbol, filter == m_filter } });
    };
    add({}, QStringLiteral("All"), QString());
    for (const QString& name : MeetingLibrary::seriesNames(library))
        add({ Filter::Case::series, name }, name, QStringLiteral("repeat"));
    for (const QString& name : MeetingLibrary::folderNames(library))
        add({ Filter::Case::folder, name }, name, QStringLiteral("folder"));
    m_chips->apply(std::move(chips));
}

QString MeetingsPageModel::emptyText() const
{
    if (listed().empty())
        return QStringLiteral("Your meetings will show up here.");
    if (m_rows->count() > 0)
        return {};
    if (!m_shownQuery.isEmpty())
        return QStringLiteral("No meeting mentions “") + m_shownQuery + QStringLiteral("”.");
    return QStringLiteral("Nothing here yet.");
}

QStringList MeetingsPageModel::folders() const
{
    return MeetingLibrary::folderNames(listed());
}

void MeetingsPageModel::setFilter(const Filter& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    applyChips();
    applyRows();
}

void MeetingsPageModel::selectChip(const QString& key)
{
    Filter chosen;
    if (key.startsWith(seriesPrefix))
        chosen = { Filter::Case::series, key.mid(seriesPrefix.size()) };
    else if (key.startsWith(folderPrefix))
        chosen = { Filter::Case::folder, key.mid(folderPrefix.size()) };
    // Pressing the chip that is on returns to every meeting.
    setFilter(chosen == m_filter ? Filter() : chosen);
}

QString MeetingsPageModel::folderOf(const QString& id) const
{
    const auto parsed = parsedId(id);
    for (const Meeting& meeting : m_meetings) {
        if (parsed && meeting.id == *parsed)
            return meeting.folder.value_or(QString());
    }
    return {};
}

QStringList MeetingsPageModel::moveTargets(const QString& id) const
{
    const auto parsed = parsedId(id);
    std::optional<QString> own;
    for (const Meeting& meeting : m_meetings) {
        if (parsed && meeting.id == *parsed)
            own = meeting.folder;
    }
    QStringList targets;
    for (const QString& name : folders()) {
        if (name != own)
            targets.append(name);
    }
    return targets;
}

void MeetingsPageModel::moveToFolder(const QString& id, const QString& folder)
{
    if (const auto parsed = parsedId(id))
        move(*parsed, folder);
}

void MeetingsPageModel::takeOutOfFolder(const QString& id)
{
    if (const auto parsed = parsedId(id))
        move(*parsed, std::nullopt);
}

void MeetingsPageModel::move(const QUuid& id, const std::optional<QString>& folder)
{
    if (!m_services.store)
        return;
    if (!m_services.store->update(id, [&](Meeting& stored) { stored.folder = folder; }))
        return;
    // Emptying the folder on view returns the list to every meeting; the list as it was before
    // the move tells whether another meeting stays in it.
    if (m_filter.value == Filter::Case::folder && folder != m_filter.name) {
        const auto library = listed();
        const bool othersStay
            = std::any_of(library.begin(), library.end(), [&](const Meeting* meeting) {
                  return meeting->id != id && meeting->folder == m_filter.name;
              });
        if (!othersStay)
            m_filter = {};
    }
    meetingChanged(id.toString(QUuid::WithoutBraces));
}

QString MeetingsPageModel::namingId() const
{
    return m_naming ? m_naming->toString(QUuid::WithoutBraces) : QString();
}

void MeetingsPageModel::startNaming(const QString& id)
{
    const auto parsed = parsedId(id);
    if (!parsed || m_naming == parsed)
        return;
    m_naming = parsed;
    emit namingChanged();
}

void MeetingsPageModel::cancelNaming()
{
    if (!m_naming)
        return;
    m_naming.reset();
    emit namingChanged();
}

bool MeetingsPageModel::folderNameUsable(const QString& name) const
{
    return !MeetingPageTexts::trimmedSpaces(name).isEmpty();
}

bool MeetingsPageModel::createFolder(const QString& name)
{
    const QString trimmed = MeetingPageTexts::trimmedSpaces(name);
    if (trimmed.isEmpty() || !m_naming)
        return false;
    const QUuid id = *m_naming;
    move(id, trimmed);
    cancelNaming();
    return true;
}

void MeetingsPageModel::setDropNotice(const QString& notice)
{
    if (notice == m_dropNotice)
        return;
    m_dropNotice = notice;
    emit dropNoticeChanged();
}

void MeetingsPageModel::dropUrls(const QList<QUrl>& urls)
{
    const MeetingDrops::Sorted sorted = MeetingDrops::sort(urls);
    qCInfo(Log::ui()) << "meetings: a drop of" << sorted.localPaths.size()
                      << "files on this computer," << sorted.refusedNames.size() << "refused";
    setDropNotice(MeetingDrops::refusal(sorted.refusedNames));
    if (!sorted.localPaths.isEmpty() && m_services.importer)
        m_services.importer->openFiles(sorted.localPaths);
}

void MeetingsPageModel::dropData(
    const QByteArray& data, const QString& mimeType, const QString& suggestedName)
{
    const QString folder = m_services.importsFolder;
    const QString name = MeetingDrops::safeName(suggestedName, mimeType);
    QPointer<MeetingsPageModel> self(this);
    // A dropped recording may be gigabytes: the copy must not stall the window.
    runInPool([folder, data, name] {
        return MeetingDrops::copyIntoImports(folder, data, name);
    }).then(this, [self](const std::optional<QString>& path) {
        if (!self)
            return;
        if (path && self->m_services.importer)
            self->m_services.importer->openFiles({ *path });
        emit self->dropCopied();
    });
}

void MeetingsPageModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    if (m_loader && !MeetingPageTexts::trimmedSpaces(query).isEmpty()) {
        // The rows keep the last answer until this one's comes.
        search();
    } else {
        if (m_loader)
            m_loader->cancelSearch();
        m_shownQuery = query;
        m_matches.reset();
        if (!MeetingPageTexts::trimmedSpaces(query).isEmpty())
            m_matches.emplace();
        applyRows();
    }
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
    const bool pending = std::exchange(m_keepOpen, false);
    // Made again by a theme change: the page goes on showing what it showed.
    const bool rebuilt = m_services.crossfade && m_services.clock
        && m_services.crossfade->lastStart().msecsTo(m_services.clock->now())
            < qint64(PageCrossfade::restoreSeconds * 1000);
    if (!pending && !rebuilt)
        back();
}

void MeetingsPageModel::back()
{
    m_openId.reset();
    showOpen();
}

void MeetingsPageModel::showOpen()
{
    if (m_openId && m_detail && m_detail->meeting().id == *m_openId) {
        m_detail->setBusy(m_rewriting.contains(*m_openId), m_reviewing.contains(*m_openId),
            m_writingTopics.contains(*m_openId));
        return;
    }
    reopen();
}

void MeetingsPageModel::reopen()
{
    // The whole record, read when its page opens or its record changed: the list keeps only
    // what its rows show.
    std::optional<Meeting> found;
    if (m_openId && m_services.store) {
        found = m_services.store->load(*m_openId);
        if (found && found->kind() != Meeting::Kind::meeting)
            found.reset();
    }
    if (!found) {
        // The open id stays: should the record come back, its page shows again.
        if (m_detail) {
            m_detail->flushNotes();
            m_detail.reset();
            m_player.reset();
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
    m_detail.reset();
    // A transcript that came as text has no audio: no player says it is missing.
    m_player = m_services.players && !found->cameAsText() ? m_services.players->make(found->id)
                                                          : nullptr;
    MeetingDetailModel::Services services { m_services.store, m_services.actions, m_services.clock,
        m_services.defaults, m_services.dialogs, m_player.get(), m_services.userName,
        m_services.imports, m_services.notes, m_services.asks, m_services.files,
        m_services.importsFolder, m_services.keptAudio };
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
    if (m_today)
        m_today->setRecording(since.has_value());
    emit recordingChanged();
}

void MeetingsPageModel::setLevels(double mic, double system, bool capturingSystemAudio)
{
    // The meter gives both tracks on each tick, one at a time; a repeat is no news.
    if (mic == m_micLevel && system == m_systemLevel
        && capturingSystemAudio == m_capturingSystemAudio)
        return;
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
    chooseGranolaFile();
}

QCoro::Task<> MeetingsPageModel::chooseGranolaFile()
{
    if (!m_services.dialogs || !m_services.store)
        co_return;
    QPointer<MeetingsPageModel> self(this);
    const std::shared_ptr<FileDialogs> dialogs = m_services.dialogs;
    std::vector<FileDialogs::Filter> filters { { QStringLiteral("Comma-separated text"),
        { QStringLiteral("*.csv"), QStringLiteral("*.CSV") } } };
    const auto path = co_await dialogs->openFile(
        QStringLiteral("Choose the CSV file Granola exported."), filters);
    if (!self || !path)
        co_return;
    const QDateTime now = m_services.clock ? m_services.clock->now() : QDateTime::currentDateTime();
    // An export of years of meetings is read and saved away from the window's thread.
    auto importing = runInPool([store = *m_services.store, chosen = *path, now] {
        return GranolaLibraryImport::run(store, chosen, now);
    });
    const QString message = co_await importing;
    if (!self)
        co_return;
    m_imported = message;
    // The list shows the new meetings at once; the store's notices reload it again later.
    reload();
    emit importedChanged();
}

bool MeetingsPageModel::importFailed() const
{
    return m_imported == GranolaLibraryImport::failureMessage();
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
