#include "app/meetings/MeetingDetailModel.h"

#include "app/meetings/CaptionsSavingNote.h"
#include "app/meetings/MeetingPageTexts.h"
#include "app/meetings/MyNotesDocuments.h"
#include "app/meetings/NotesShare.h"
#include "app/meetings/SpeakerNamesCard.h"
#include "app/ui/KeyedListModel.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/agent/MixedDirection.h"
#include "core/meetings/MeetingLibrary.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingText.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/FileManager.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <qcoro/qcorofuture.h>

#include <sys/stat.h>

namespace lumavert {
namespace {

const QString you = QStringLiteral("You");

QVariantMap menuEntry(const MeetingPageTexts::MenuItem& item)
{
    return { { QStringLiteral("action"), item.action }, { QStringLiteral("title"), item.title },
        { QStringLiteral("destructive"), item.destructive } };
}

} // namespace

MeetingDetailModel::MeetingDetailModel(Meeting meeting, Services services, QObject* parent)
    : QObject(parent)
    , m_meeting(std::move(meeting))
    , m_services(std::move(services))
    , m_lines(
          new KeyedListModel({ "index", "speaker", "text", "time", "you", "rightToLeft" }, this))
{
    if (!m_services.player) {
        m_noPlayer = std::make_unique<NoTranscriptPlayback>();
        m_services.player = m_noPlayer.get();
    }
    connect(m_services.player, &TranscriptPlayback::availableChanged, this,
        &MeetingDetailModel::playbackChanged);
    connect(m_services.player, &TranscriptPlayback::lineChanged, this,
        &MeetingDetailModel::playbackChanged);
    // Read once: putting the card away elsewhere changes this page only when opened again.
    if (m_services.defaults) {
        const auto later = m_services.defaults->object(
            namesLaterKey + m_meeting.id.toString(QUuid::WithoutBraces).toUpper());
        m_namesLater = later && later->toBool();
    }
    m_myNotes = m_services.notes
        ? m_services.notes->open(m_meeting.id)
        : std::make_shared<MyNotesDocument>(m_meeting.id, m_services.store, m_services.clock);
    connect(
        m_myNotes.get(), &MyNotesDocument::textChanged, this, &MeetingDetailModel::myNotesChanged);
    refreshLines();
    refreshStarts();
    rebuildNamesCard();
    if (m_services.asks.threads && m_services.asks.answering)
        m_ask = std::make_unique<MeetingAskModel>(m_meeting, m_services.asks);
}

MeetingDetailModel::~MeetingDetailModel()
{
    *m_alive = false;
    // A pending save still lands, as if its delay had run.
    m_myNotes->flush();
}

void MeetingDetailModel::setMeeting(const Meeting& meeting, bool force)
{
    if (meeting.id != m_meeting.id || (meeting == m_meeting && !force))
        return;
    const bool transcriptChanged = meeting.transcript != m_meeting.transcript;
    const bool audioRemoved = meeting.audioRemoved != m_meeting.audioRemoved;
    const bool wasSpeakersReady = speakersReady();
    m_meeting = meeting;
    if (audioRemoved)
        m_services.player->reload();
    if (transcriptChanged) {
        refreshLines();
        refreshStarts();
    }
    rebuildNamesCard();
    // The card tells its own changes; the speaker line without one needs telling too.
    if (speakersReady() != wasSpeakersReady)
        emit namesChanged();
    if (m_ask)
        m_ask->setMeeting(m_meeting);
    emit meetingChanged();
    emit busyChanged();
    emit searchChanged();
}

void MeetingDetailModel::setBusy(bool rewriting, bool reviewing, bool writingTopics)
{
    if (rewriting == m_rewriting && reviewing == m_reviewing && writingTopics == m_writingTopics)
        return;
    const bool wasSpeakersReady = speakersReady();
    m_rewriting = rewriting;
    m_reviewing = reviewing;
    m_writingTopics = writingTopics;
    rebuildNamesCard();
    if (speakersReady() != wasSpeakersReady)
        emit namesChanged();
    emit busyChanged();
}

QString MeetingDetailModel::meetingId() const
{
    return m_meeting.id.toString(QUuid::WithoutBraces);
}

QString MeetingDetailModel::pageTitle() const
{
    return m_meeting.defaultTitle();
}

QString MeetingDetailModel::metaLine() const
{
    return MeetingPageTexts::metaLine(m_meeting, QLocale());
}

QString MeetingDetailModel::status() const
{
    return m_meeting.status.name();
}

QString MeetingDetailModel::failure() const
{
    return m_meeting.status.isFailed() ? m_meeting.status.reason : QString();
}

QStringList MeetingDetailModel::captionsSaving() const
{
    if (!m_services.defaults || !m_services.clock)
        return {};
    const auto lines
        = CaptionsSavingNote::lines(m_meeting.id, *m_services.defaults, m_services.clock->now());
    if (!lines)
        return {};
    return { lines->first, lines->second };
}

QString MeetingDetailModel::statusLine() const
{
    std::optional<ImportQueue::Stage> finishing;
    if (m_services.imports) {
        const auto found = m_services.imports->stages().constFind(m_meeting.id);
        if (found != m_services.imports->stages().cend())
            finishing = *found;
    }
    return MeetingPageTexts::statusLine(finishing);
}

bool MeetingDetailModel::showsProgress() const
{
    return m_meeting.status.value == Meeting::Status::Case::processing
        && !MeetingPageTexts::isImported(m_meeting);
}

bool MeetingDetailModel::callAudioMissing() const
{
    return m_meeting.systemAudioHeard == false;
}

bool MeetingDetailModel::showsTabs() const
{
    using Case = Meeting::Status::Case;
    const Case status = m_meeting.status.value;
    return status == Case::recording || status == Case::ready
        || (status == Case::failed && !m_meeting.transcript.empty());
}

bool MeetingDetailModel::canShare() const
{
    return ready();
}

bool MeetingDetailModel::ready() const
{
    return m_meeting.status.value == Meeting::Status::Case::ready;
}

bool MeetingDetailModel::canAsk() const
{
    using Case = Meeting::Status::Case;
    if (m_meeting.isDemo.value_or(false))
        return false;
    if (m_meeting.status.value != Case::ready && m_meeting.status.value != Case::failed)
        return false;
    if (!m_meeting.transcript.empty())
        return true;
    return m_services.store && !m_services.store->loadMyNotes(m_meeting.id).isBlank();
}

bool MeetingDetailModel::speakersReady() const
{
    return ready() && MeetingPageTexts::hasSpeakers(m_meeting) && !m_rewriting;
}

bool MeetingDetailModel::showsNamesCard() const
{
    if (!speakersReady())
        return false;
    return m_namesEditing || (!MeetingText::unnamedSpeakers(m_meeting).isEmpty() && !m_namesLater);
}

QString MeetingDetailModel::speakersLine() const
{
    return MeetingPageTexts::speakersLine(m_meeting);
}

QVariantList MeetingDetailModel::speakers() const
{
    const QStringList labels = MeetingTranscript::speakers(m_meeting.transcript);
    QVariantList list;
    for (qsizetype i = 0; i < labels.size(); ++i)
        list << QVariantMap { { QStringLiteral("label"), labels[i] },
            { QStringLiteral("share"), SpeakerNamesCard::share(m_meeting, labels[i]) },
            { QStringLiteral("colorIndex"), int(i) } };
    return list;
}

bool MeetingDetailModel::namesFound() const
{
    const QStringList found = m_meeting.namesFound.value_or(QStringList());
    for (const QString& label : MeetingTranscript::speakers(m_meeting.transcript)) {
        if (found.contains(label))
            return true;
    }
    return false;
}

QString MeetingDetailModel::nameButton() const
{
    return MeetingText::unnamedSpeakers(m_meeting).isEmpty() ? QStringLiteral("Edit names")
                                                             : QStringLiteral("Name speakers");
}

void MeetingDetailModel::openSoundSettings()
{
    emit soundSettingsRequested();
}

QObject* MeetingDetailModel::namesCard() const
{
    return m_namesCard.get();
}

void MeetingDetailModel::rebuildNamesCard()
{
    const bool wanted = showsNamesCard() && m_services.actions && m_services.clock;
    if (!wanted) {
        if (m_namesCard) {
            m_namesCard.reset();
            emit namesChanged();
        }
        return;
    }
    m_namesCard = std::make_unique<SpeakerNamesCard>(m_meeting, m_namesEditing, QStringList(),
        *m_services.player, *m_services.actions, *m_services.clock);
    connect(m_namesCard.get(), &SpeakerNamesCard::closeRequested, this,
        &MeetingDetailModel::markNamesLater, Qt::QueuedConnection);
    connect(m_namesCard.get(), &SpeakerNamesCard::laterRequested, this,
        &MeetingDetailModel::markNamesLater, Qt::QueuedConnection);
    m_namesCard->prepare();
    emit namesChanged();
}

void MeetingDetailModel::markNamesLater()
{
    if (m_services.defaults)
        m_services.defaults->set(
            namesLaterKey + m_meeting.id.toString(QUuid::WithoutBraces).toUpper(), true);
    m_namesEditing = false;
    m_namesLater = true;
    rebuildNamesCard();
    emit namesChanged();
}

void MeetingDetailModel::editNames()
{
    m_namesEditing = true;
    rebuildNamesCard();
    emit namesChanged();
}

void MeetingDetailModel::setTab(const QString& tab)
{
    if (tab == m_tab
        || !QStringList { QStringLiteral("Summary"), QStringLiteral("Transcript"),
            QStringLiteral("My notes") }
                .contains(tab))
        return;
    m_tab = tab;
    emit tabChanged();
}

QString MeetingDetailModel::banner() const
{
    return MeetingPageTexts::bannerText(m_meeting, m_rewriting, m_reviewing).value_or(QString());
}

QVariantList MeetingDetailModel::nextSteps() const
{
    QVariantList steps;
    for (const QString& entry : m_meeting.actionItems) {
        const auto owned = MeetingPageTexts::ownerAndTask(entry);
        steps << QVariantMap { { QStringLiteral("owner"), owned.owner },
            { QStringLiteral("task"), owned.task },
            { QStringLiteral("rightToLeft"), MixedDirection::isRightToLeft(entry) } };
    }
    return steps;
}

QVariantList MeetingDetailModel::topics() const
{
    QVariantList list;
    for (const auto& topic : m_meeting.topics.value_or(std::vector<Meeting::Topic>())) {
        list << QVariantMap { { QStringLiteral("title"), topic.title },
            { QStringLiteral("time"),
                topic.start ? MeetingTranscript::timeLabel(*topic.start) : QString() },
            { QStringLiteral("points"), topic.points } };
    }
    return list;
}

QStringList MeetingDetailModel::myTasks() const
{
    return MeetingLibrary::myTasks(m_meeting.actionItems, m_services.userName);
}

QString MeetingDetailModel::copyTasksTitle() const
{
    return MeetingPageTexts::copyTasksTitle(myTasks().size(), m_tasksCopied);
}

void MeetingDetailModel::copyMyTasks()
{
    QStringList lines;
    for (const QString& task : myTasks())
        lines << QStringLiteral("- ") + task;
    const auto board = Pasteboard::current();
    board->clearContents();
    board->writeItems({ { { Pasteboard::plainTextType, lines.join(u'\n').toUtf8() } } });
    m_tasksCopied = true;
    emit tasksCopiedChanged();
    endCopiedLater(&MeetingDetailModel::m_tasksCopied, &MeetingDetailModel::tasksCopiedChanged);
}

QCoro::Task<> MeetingDetailModel::endCopiedLater(
    bool MeetingDetailModel::*copied, void (MeetingDetailModel::*changed)())
{
    if (!m_services.clock)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    co_await m_services.clock->sleep(copiedLength);
    if (!*alive)
        co_return;
    this->*copied = false;
    emit(this->*changed)();
}

void MeetingDetailModel::copyTranscript()
{
    const auto board = Pasteboard::current();
    board->clearContents();
    board->writeItems({ { { Pasteboard::plainTextType,
        MeetingPageTexts::transcriptCopy(m_meeting).toUtf8() } } });
}

void MeetingDetailModel::copyNotes()
{
    if (!m_services.store)
        return;
    const auto board = Pasteboard::current();
    board->clearContents();
    board->writeItems(
        { NotesShare::copyItem(m_meeting, m_services.store->loadMyNotes(m_meeting.id)) });
    m_notesCopied = true;
    emit notesCopiedChanged();
    endCopiedLater(&MeetingDetailModel::m_notesCopied, &MeetingDetailModel::notesCopiedChanged);
}

void MeetingDetailModel::shareByMail()
{
    if (!m_services.store)
        return;
    const QUrl url = NotesShare::mailURL(m_meeting, m_services.store->loadMyNotes(m_meeting.id));
    if (!QDesktopServices::openUrl(url))
        qCWarning(Log::ui()) << "share: no mail handler took the new message";
}

QObject* MeetingDetailModel::lines() const
{
    return m_lines;
}

void MeetingDetailModel::refreshLines()
{
    std::vector<KeyedListModel::Row> rows;
    for (qsizetype index : MeetingPageTexts::matchingLines(m_meeting.transcript, m_search)) {
        const auto& line = m_meeting.transcript[size_t(index)];
        rows.push_back({ QString::number(index),
            { int(index), line.speaker, line.text,
                line.start ? MeetingPageTexts::lineTime(*line.start) : QString(),
                line.speaker == you, MixedDirection::isRightToLeft(line.text) } });
    }
    m_lines->apply(std::move(rows));
}

void MeetingDetailModel::refreshStarts()
{
    // Lines without a start, or out of order, are never the one heard.
    std::vector<double> starts;
    m_startLines.clear();
    for (size_t index = 0; index < m_meeting.transcript.size(); ++index) {
        const auto& start = m_meeting.transcript[index].start;
        if (!start || (!starts.empty() && *start < starts.back()))
            continue;
        starts.push_back(*start);
        m_startLines.push_back(int(index));
    }
    m_services.player->setLineStarts(std::move(starts));
    emit playbackChanged();
}

int MeetingDetailModel::playingLine() const
{
    const int at = m_services.player->line();
    return at >= 0 && size_t(at) < m_startLines.size() ? m_startLines[size_t(at)] : -1;
}

bool MeetingDetailModel::longImport() const
{
    return m_meeting.kind() != Meeting::Kind::meeting
        && (m_meeting.pieceCount.value_or(0) > 2 || m_meeting.duration > 600);
}

void MeetingDetailModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    refreshLines();
    emit searchChanged();
}

QString MeetingDetailModel::countText() const
{
    if (m_search.isEmpty())
        return {};
    return QStringLiteral("%1 of %2").arg(m_lines->count()).arg(m_meeting.transcript.size());
}

void MeetingDetailModel::beginEdit(int index)
{
    if (!ready() || index < 0 || index >= lineCount())
        return;
    m_editText = m_meeting.transcript[size_t(index)].text;
    m_editingIndex = index;
    emit editingChanged();
}

void MeetingDetailModel::saveLine(int index, const QString& text)
{
    // Only the line the edit began on: a save for another index is a stale editor.
    if (index >= 0 && index == m_editingIndex && m_services.actions)
        m_services.actions->editTranscriptLine(m_meeting.id, index, text);
    cancelEdit();
}

void MeetingDetailModel::cancelEdit()
{
    if (m_editingIndex < 0)
        return;
    m_editingIndex = -1;
    m_editText.clear();
    emit editingChanged();
}

void MeetingDetailModel::beginRename(const QString& speaker)
{
    if (!ready())
        return;
    m_renamingSpeaker = speaker;
    emit renamingChanged();
}

void MeetingDetailModel::cancelRename()
{
    if (m_renamingSpeaker.isEmpty())
        return;
    m_renamingSpeaker.clear();
    emit renamingChanged();
}

QStringList MeetingDetailModel::renameSamples() const
{
    QStringList samples;
    for (const auto& line : m_meeting.transcript) {
        if (samples.size() == 3)
            break;
        if (line.speaker == m_renamingSpeaker)
            samples << line.text;
    }
    return samples;
}

bool MeetingDetailModel::commitRename(const QString& name)
{
    if (m_renamingSpeaker.isEmpty() || MeetingPageTexts::trimmedSpaces(name).isEmpty())
        return false;
    const QString old = m_renamingSpeaker;
    m_undoRename = m_meeting;
    if (m_undoToken)
        m_undoToken->cancel();
    // Each rename's offer lasts its own ten seconds; the first one's end ends a later offer too.
    CancelToken token;
    m_undoToken = token;
    if (m_services.actions)
        m_services.actions->renameSpeaker(m_meeting.id, old, name);
    m_renamingSpeaker.clear();
    emit renamingChanged();
    emit undoChanged();
    endUndoLater(token);
    return true;
}

QCoro::Task<> MeetingDetailModel::endUndoLater(CancelToken token)
{
    if (!m_services.clock)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const bool slept = co_await m_services.clock->sleep(undoLength, token);
    if (!*alive || !slept || token.isCancelled())
        co_return;
    m_undoRename.reset();
    m_undoToken.reset();
    emit undoChanged();
}

void MeetingDetailModel::revertRename()
{
    if (!m_undoRename)
        return;
    // Only the speaker labels go back: the notes keep the new name, and a line corrected or
    // removed since keeps its correction. An edit never moves a line, so the lines still there
    // are found in the saved transcript in order, by their start.
    const std::vector<Meeting::Segment> before = m_undoRename->transcript;
    if (m_services.store)
        m_services.store->update(m_meeting.id, [&before](Meeting& stored) {
            auto saved = before.cbegin();
            for (Meeting::Segment& line : stored.transcript) {
                const auto found = std::find_if(saved, before.cend(),
                    [&line](const Meeting::Segment& old) { return old.start == line.start; });
                if (found == before.cend())
                    continue;
                line.speaker = found->speaker;
                saved = std::next(found);
            }
        });
    m_undoRename.reset();
    if (m_undoToken)
        m_undoToken->cancel();
    m_undoToken.reset();
    emit undoChanged();
}

void MeetingDetailModel::jump(double seconds)
{
    const auto picked = MeetingPageTexts::jumpPick(m_meeting.transcript, seconds);
    if (!picked)
        return;
    setSearch(QString());
    setTab(QStringLiteral("Transcript"));
    m_flash = int(*picked);
    emit flashChanged();
    emit scrollToLine(m_flash);
    endFlashLater(m_flash);
}

QCoro::Task<> MeetingDetailModel::endFlashLater(int index)
{
    if (!m_services.clock)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    co_await m_services.clock->sleep(flashLength);
    if (!*alive || m_flash != index)
        co_return;
    m_flash = -1;
    emit flashChanged();
}

void MeetingDetailModel::play(int index)
{
    if (index < 0 || index >= lineCount() || !m_meeting.transcript[size_t(index)].start)
        return;
    m_services.player->play(*m_meeting.transcript[size_t(index)].start);
}

QString MeetingDetailModel::myNotes() const
{
    return m_myNotes->text();
}

void MeetingDetailModel::setMyNotes(const QString& text)
{
    m_myNotes->edit(text, std::nullopt);
}

void MeetingDetailModel::flushNotes()
{
    m_myNotes->flush();
}

void MeetingDetailModel::rename(const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || trimmed == m_meeting.defaultTitle() || !m_services.actions)
        return;
    m_services.actions->renameMeeting(m_meeting.id, trimmed);
}

void MeetingDetailModel::tryAgain()
{
    if (m_services.actions)
        m_services.actions->processMeeting(m_meeting.id);
}

void MeetingDetailModel::updateNotes()
{
    if (m_services.actions)
        m_services.actions->rewriteNotes(m_meeting.id, std::nullopt);
}

void MeetingDetailModel::rewriteNotes(const QString& language)
{
    if (m_services.actions)
        m_services.actions->rewriteNotes(m_meeting.id, language);
}

QVariantList MeetingDetailModel::shareFormats() const
{
    QVariantList list;
    for (NotesShare::Format format : NotesShare::formats(m_meeting))
        list << QVariantMap { { QStringLiteral("format"), NotesShare::rawValue(format) },
            { QStringLiteral("title"), NotesShare::menuTitle(format) } };
    return list;
}

void MeetingDetailModel::exportNotes(const QString& format)
{
    runExport(format);
}

QCoro::Task<> MeetingDetailModel::runExport(QString raw)
{
    const auto format = NotesShare::formatFromRaw(raw);
    if (!format || !m_services.dialogs || !m_services.store)
        co_return;
    const Meeting meeting = m_meeting;
    const MyNotes notes = m_services.store->loadMyNotes(meeting.id);
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<FileDialogs> dialogs = m_services.dialogs;
    std::vector<FileDialogs::Filter> filters(1);
    filters[0].name = NotesShare::menuTitle(*format).chopped(1);
    filters[0].patterns.append(QStringLiteral("*.") + NotesShare::fileExtension(*format));
    const QString title = QStringLiteral("Export a Copy");
    const QString name = NotesShare::suggestedName(meeting, *format);
    const auto path = co_await dialogs->saveFile(title, name, std::move(filters));
    if (!*alive || !path)
        co_return;
    std::optional<QByteArray> bytes;
    if (NotesShare::isSlow(*format)) {
        // Packing and typesetting wait on a tool and on layout: the page stays responsive.
        // The screen and fonts are read here, on the main thread, and only for a PDF.
        const NotesShare::PdfSetup setup = *format == NotesShare::Format::pdf
            ? NotesShare::PdfSetup::current()
            : NotesShare::PdfSetup {};
        const NotesShare::Format slow = *format;
        // Made in a statement of its own: a lambda temporary inside a co_await expression is
        // destroyed twice by GCC 12.
        QFuture<std::optional<QByteArray>> making = runInPool([slow, meeting, notes, setup] {
            return NotesShare::data(slow, meeting, notes, setup);
        });
        bytes = co_await making;
        if (!*alive)
            co_return;
    } else {
        bytes = NotesShare::data(*format, meeting, notes);
    }
    if (!bytes) {
        qCWarning(Log::ui()) << "meetings: the notes export could not be made:" << raw;
        emit exported(false);
        co_return;
    }
    const auto written = NotesShare::writeFile(*path, *bytes);
    if (!written)
        qCWarning(Log::ui()) << "meetings: the notes export was not written:" << written.error();
    emit exported(written.has_value());
}

std::optional<QString> MeetingDetailModel::originalItem(
    const Meeting& meeting, const QString& importsFolder)
{
    const auto path = MeetingStore::usableSourcePath(meeting);
    if (!path)
        return std::nullopt;
    const QString imports = importsFolder.isEmpty() ? ImportQueue::importsFolder() : importsFolder;
    const QString canonical = QFileInfo(*path).canonicalFilePath();
    // The app's own copy is not the user's original, whichever way the path leads there.
    const QStringList written = QDir::cleanPath(*path).split(u'/', Qt::SkipEmptyParts);
    const QStringList folder = QDir::cleanPath(imports).split(u'/', Qt::SkipEmptyParts);
    const bool writtenInside = !folder.isEmpty() && written.size() > folder.size()
        && std::equal(folder.cbegin(), folder.cend(), written.cbegin());
    if (canonical.isEmpty() || writtenInside || ImportQueue::isWithin(*path, imports))
        return std::nullopt;
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(canonical).constData(), &info) == 0 && S_ISREG(info.st_mode))
        return canonical;
    return QFileInfo(canonical).absolutePath();
}

void MeetingDetailModel::showOriginal()
{
    if (!m_services.files)
        return;
    if (const auto item = originalItem(m_meeting, m_services.importsFolder)) {
        if (!m_services.files->showItem(*item))
            qCWarning(Log::ui()) << "meetings: the file manager was not reached";
    }
}

std::optional<QString> MeetingDetailModel::audioCopy() const
{
    if (!m_services.store)
        return std::nullopt;
    const QString path = m_services.store->audioURL(m_meeting.id);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    return path;
}

void MeetingDetailModel::saveAudio()
{
    runSaveAudio();
}

QCoro::Task<> MeetingDetailModel::runSaveAudio()
{
    // A copy that vanished since the menu was built: no dialog.
    const auto source = audioCopy();
    if (!source || !m_services.dialogs)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<FileDialogs> dialogs = m_services.dialogs;
    std::vector<FileDialogs::Filter> filters(1);
    filters[0].name = QStringLiteral("MPEG-4 Audio");
    filters[0].patterns.append(QStringLiteral("*.m4a"));
    const QString title = m_meeting.hasVideo.value_or(false)
        ? QStringLiteral("Save the Video's Audio As")
        : QStringLiteral("Save Audio As");
    const QString name
        = MeetingPageTexts::cutToBytes(m_meeting.exportFileName(), 240) + QStringLiteral(".m4a");
    const auto path = co_await dialogs->saveFile(title, name, std::move(filters));
    if (!*alive || !path)
        co_return;
    const QString from = *source;
    const QString to = *path;
    QFuture<tl::expected<void, QString>> copying
        = runInPool([from, to] { return NotesShare::copyFile(from, to); });
    const auto copied = co_await copying;
    if (!*alive)
        co_return;
    if (!copied)
        qCWarning(Log::ui()) << "meetings: the audio was not saved:" << copied.error();
    emit audioSaved(copied.has_value());
}

QVariantList MeetingDetailModel::moreMenu() const
{
    QVariantList list;
    const bool original = originalItem(m_meeting, m_services.importsFolder).has_value();
    for (const auto& item : MeetingPageTexts::moreMenu(m_meeting, audioCopy().has_value(), original,
             m_services.keptAudio && m_services.keptAudio->hasKeptAudio(m_meeting.id)))
        list << menuEntry(item);
    return list;
}

QString MeetingDetailModel::deleteButton() const
{
    return MeetingPageTexts::deleteButton(m_meeting);
}

QString MeetingDetailModel::deleteMessage() const
{
    return MeetingPageTexts::deleteMessage(m_meeting);
}

void MeetingDetailModel::deleteMeeting()
{
    m_services.player->pause();
    m_myNotes->discard();
    if (m_services.actions)
        m_services.actions->deleteMeeting(m_meeting.id);
    emit backRequested();
}

void MeetingDetailModel::deleteAudio()
{
    m_services.player->pause();
    if (m_services.keptAudio)
        m_services.keptAudio->deleteKeptAudio(m_meeting.id);
}

} // namespace lumavert
