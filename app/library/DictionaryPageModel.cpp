#include "app/library/DictionaryPageModel.h"

#include "app/context/CorrectionWatcher.h"
#include "app/dictation/DraftAwareInserter.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "base/Text.h"
#include "core/finishing/LearningLedger.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/WordSuggestions.h"
#include "core/history/HistoryStore.h"
#include "platform/CalendarSource.h"
#include "platform/FileDialogs.h"
#include "platform/SpellChecker.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <qcoro/qcorofuture.h>

#include <pwd.h>
#include <unistd.h>

namespace lumavert {
namespace {

const QString quoteOpen = QStringLiteral("\u201C");
const QString quoteClose = QStringLiteral("\u201D");

std::vector<DictionaryEntry> asVector(const QList<DictionaryEntry>& entries)
{
    return std::vector<DictionaryEntry>(entries.begin(), entries.end());
}

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString countedWords(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

// Spaces and tabs only: line breaks already cut the text.
QString trimmedPiece(const QString& piece)
{
    return Text::trimSpacesAndTabs(piece);
}

const std::vector<FileDialogs::Filter>& csvFilters()
{
    static const std::vector<FileDialogs::Filter> filters {
        { QStringLiteral("Comma-separated text"), { QStringLiteral("*.csv") } },
        { QStringLiteral("Plain text"), { QStringLiteral("*.txt") } },
    };
    return filters;
}

} // namespace

DictionaryPageModel::DictionaryPageModel(Services services, QObject* parent)
    : QAbstractListModel(parent)
    , m_services(std::move(services))
{
    m_entries = DictionaryStore::entries();
    m_rows = DictionaryList::rows(asVector(m_entries));
    m_visible = m_rows;
    NotificationCenter::defaultCenter().observe(
        changedNotification, [this](const QVariant&) { reloadEntries(); }, this);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    reloadEntries();
            });
}

DictionaryPageModel::~DictionaryPageModel()
{
    *m_alive = false;
    m_toastToken.cancel();
}

int DictionaryPageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant DictionaryPageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_visible.size()))
        return {};
    const DictionaryList::Row& row = m_visible[size_t(index.row())];
    switch (role) {
    case IdRole:
        return idText(row.id);
    case Qt::DisplayRole:
    case TermRole:
        return row.term;
    case LearnedRole:
        return row.isLearned;
    case DetailRole:
        return DictionaryList::note(row).value_or(QString());
    case AccessibleNameRole:
        return row.isLearned ? row.term + QStringLiteral(", learned") : row.term;
    default:
        return {};
    }
}

QHash<int, QByteArray> DictionaryPageModel::roleNames() const
{
    return { { IdRole, "rowId" }, { TermRole, "term" }, { LearnedRole, "learned" },
        { DetailRole, "detail" }, { AccessibleNameRole, "accessibleName" } };
}

void DictionaryPageModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    applyVisible();
}

QString DictionaryPageModel::noMatchText() const
{
    if (!m_visible.empty() || m_rows.empty())
        return {};
    return QStringLiteral("No words match \u201C") + Text::trimSpacesAndTabs(m_search)
        + QStringLiteral("\u201D.");
}

QStringList DictionaryPageModel::addedTerms() const
{
    QStringList terms;
    for (const auto& row : m_rows)
        terms.append(row.term.toLower());
    return terms;
}

bool DictionaryPageModel::learnWords() const
{
    return SettingsStore().learnWords();
}

void DictionaryPageModel::setLearnWords(bool on)
{
    SettingsStore().setLearnWords(on);
    // Switching off ends a watch that is running now; switching on starts none.
    if (!on)
        CorrectionWatcher::shared().stop();
    emit learnWordsChanged();
}

void DictionaryPageModel::reloadEntries()
{
    m_entries = DictionaryStore::entries();
    m_rows = DictionaryList::rows(asVector(m_entries));
    applyVisible();
    emit entriesChanged();
}

// Rows keep their place in the view where they can: removals, moves and insertions by id, so
// the list animates what changed instead of starting over.
void DictionaryPageModel::applyVisible()
{
    const std::vector<DictionaryList::Row> next = DictionaryList::filter(m_rows, m_search);
    QSet<QUuid> nextIds;
    for (const auto& row : next)
        nextIds.insert(row.id);
    for (int i = int(m_visible.size()) - 1; i >= 0; --i) {
        if (!nextIds.contains(m_visible[size_t(i)].id)) {
            beginRemoveRows({}, i, i);
            m_visible.erase(m_visible.begin() + i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < int(next.size()); ++i) {
        const auto& wanted = next[size_t(i)];
        int at = -1;
        for (int j = i; j < int(m_visible.size()); ++j) {
            if (m_visible[size_t(j)].id == wanted.id) {
                at = j;
                break;
            }
        }
        if (at < 0) {
            beginInsertRows({}, i, i);
            m_visible.insert(m_visible.begin() + i, wanted);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            auto moved = m_visible[size_t(at)];
            m_visible.erase(m_visible.begin() + at);
            m_visible.insert(m_visible.begin() + i, moved);
            endMoveRows();
        }
        if (!(m_visible[size_t(i)] == wanted)) {
            m_visible[size_t(i)] = wanted;
            emit dataChanged(index(i), index(i));
        }
    }
    emit visibleChanged();
}

const DictionaryList::Row* DictionaryPageModel::row(const QString& rowId) const
{
    const QUuid id(rowId);
    for (const auto& row : m_rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

QString DictionaryPageModel::termOf(const QString& rowId) const
{
    const auto* found = row(rowId);
    return found ? found->term : QString();
}

QString DictionaryPageModel::detailOf(const QString& rowId) const
{
    const auto* found = row(rowId);
    return found ? DictionaryList::note(*found).value_or(QString()) : QString();
}

bool DictionaryPageModel::learnedOf(const QString& rowId) const
{
    const auto* found = row(rowId);
    return found && found->isLearned;
}

std::optional<QString> DictionaryPageModel::fullNameOfGecos(const QString& gecos)
{
    const QString name = gecos.section(QLatin1Char(','), 0, 0).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> DictionaryPageModel::accountFullName()
{
    passwd record {};
    passwd* entry = nullptr;
    std::vector<char> buffer(16384);
    while (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &entry) == ERANGE
        && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!entry || !entry->pw_gecos)
        return std::nullopt;
    return fullNameOfGecos(QString::fromUtf8(entry->pw_gecos));
}

QStringList DictionaryPageModel::splitWords(const QString& text)
{
    QStringList pieces;
    QString current;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool cut = u == u',' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r'
            || u == 0x85 || u == 0x2028 || u == 0x2029;
        if (cut) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

QString DictionaryPageModel::saveSheet(const QString& rowId, const QString& text)
{
    if (!rowId.isEmpty()) {
        const auto* edited = row(rowId);
        if (!edited)
            return {};
        const QList<QUuid> ids = edited->entryIDs;
        const auto problem = DictionaryStore::rename(QSet<QUuid>(ids.begin(), ids.end()), text);
        reloadEntries();
        if (!problem)
            return {};
        switch (problem->kind) {
        case DictionaryStore::RenameProblem::Kind::empty:
            return QStringLiteral("Type a word first.");
        case DictionaryStore::RenameProblem::Kind::tooLong:
            return QStringLiteral("Keep words under 60 characters.");
        case DictionaryStore::RenameProblem::Kind::duplicate:
            return quoteOpen + problem->term + quoteClose
                + QStringLiteral(" is already in your dictionary.");
        }
        return {};
    }

    QStringList pieces;
    for (const QString& piece : splitWords(text)) {
        const QString trimmed = trimmedPiece(piece);
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    if (pieces.isEmpty())
        return QStringLiteral("Type a word first.");
    for (const QString& piece : pieces) {
        if (Text::graphemeCount(piece) > DictionaryStore::maxTermLength)
            return quoteOpen + Text::graphemePrefix(piece, 20)
                + QStringLiteral("\u2026\u201D is too long. Keep words under 60 characters.");
    }
    QSet<QString> stored;
    for (const auto& entry : std::as_const(m_entries))
        stored.insert(entry.term.toLower());
    const bool allStored = std::all_of(pieces.begin(), pieces.end(),
        [&](const QString& piece) { return stored.contains(piece.toLower()); });
    if (allStored) {
        if (pieces.size() == 1)
            return quoteOpen + pieces.front() + quoteClose
                + QStringLiteral(" is already in your dictionary.");
        return QStringLiteral("These are all in your dictionary already.");
    }
    addWords(pieces);
    return {};
}

void DictionaryPageModel::addWord(const QString& word)
{
    addWords({ word });
}

void DictionaryPageModel::addWords(const QStringList& words)
{
    QStringList added;
    for (const QString& word : words) {
        if (DictionaryStore::add(word))
            added.append(word);
    }
    reloadEntries();
    if (added.size() == 1)
        showToast(QStringLiteral("Added \u201C") + added.front() + quoteClose, {});
    else if (added.size() > 1)
        showToast(QStringLiteral("Added %1 words").arg(added.size()), {});
}

void DictionaryPageModel::removeRow(const QString& rowId)
{
    const auto* found = row(rowId);
    if (!found)
        return;
    const DictionaryList::Row removedRow = *found;
    const QSet<QUuid> ids(removedRow.entryIDs.begin(), removedRow.entryIDs.end());
    QList<DictionaryEntry> removed;
    for (const auto& entry : std::as_const(m_entries)) {
        if (ids.contains(entry.id))
            removed.append(entry);
    }
    if (removedRow.isLearned)
        LearningLedger {}.reject(removedRow.term);
    DictionaryStore::remove(ids);
    reloadEntries();
    showToast(QStringLiteral("Removed \u201C") + removedRow.term + quoteClose, removed);
}

void DictionaryPageModel::undoToast()
{
    if (!m_toast)
        return;
    const QList<DictionaryEntry> undo = m_toast->undo;
    if (!undo.isEmpty()) {
        DictionaryStore::restore(undo);
        for (const auto& entry : undo) {
            if (entry.learnedAt)
                LearningLedger {}.unreject(entry.term);
        }
        reloadEntries();
    }
    dismissToast();
}

void DictionaryPageModel::showToast(const QString& message, QList<DictionaryEntry> undo)
{
    m_toastToken.cancel();
    m_toastToken = CancelToken();
    const auto duration = undo.isEmpty() ? toastWithoutUndo : toastWithUndo;
    m_toast = Toast { message, std::move(undo) };
    ++m_toastSerial;
    emit toastChanged();
    dismissLater(duration, m_toastToken);
}

void DictionaryPageModel::dismissToast()
{
    m_toastToken.cancel();
    if (!m_toast)
        return;
    m_toast.reset();
    emit toastChanged();
}

QCoro::Task<> DictionaryPageModel::dismissLater(std::chrono::milliseconds after, CancelToken token)
{
    const std::shared_ptr<bool> alive = m_alive;
    Clock& clock = m_services.clock;
    const bool slept = co_await clock.sleep(after, token);
    if (!*alive || !slept || token.isCancelled())
        co_return;
    dismissToast();
}

void DictionaryPageModel::loadOnAppear()
{
    reloadEntries();
    loadSuggestions();
}

QCoro::Task<> DictionaryPageModel::loadSuggestions()
{
    if (!m_entries.isEmpty() || m_suggestions || m_suggesting)
        co_return;
    m_suggesting = true;
    const std::shared_ptr<bool> alive = m_alive;
    const QStringList words = co_await suggestedWords();
    if (!*alive)
        co_return;
    m_suggesting = false;
    // Nothing found: the empty state shows, and the next appearance looks again.
    if (words.isEmpty() || m_suggestions)
        co_return;
    m_suggestions = words;
    emit suggestionsChanged();
}

QCoro::Task<QStringList> DictionaryPageModel::suggestedWords()
{
    QStringList transcripts;
    if (!m_services.historyPath.isEmpty() && QFile::exists(m_services.historyPath)) {
        auto store = HistoryStore::open(m_services.historyPath);
        if (store) {
            for (const auto& record : (*store)->visibleRecords(std::nullopt, 300))
                transcripts.append(record.text());
        }
    }

    QStringList attendees;
    std::shared_ptr<CalendarSource> calendar = m_services.calendar;
    if (calendar && calendar->access() == CalendarSource::Access::granted) {
        const QDateTime now = m_services.clock.now();
        const QDateTime from = now.addDays(-60);
        const QDateTime to = now.addDays(14);
        const auto events = calendar->events(from, to);
        for (const auto& event : events) {
            for (const auto& attendee : event.attendees) {
                if (attendee.name && !attendee.name->contains(QLatin1Char('@')))
                    attendees.append(*attendee.name);
            }
        }
    }

    std::shared_ptr<SpellChecker> spelling = m_services.spelling;
    const QString language = spelling ? DraftAwareInserter::spellingLanguage(
                                 spelling->availableLanguages(), QLocale::system().name())
                                      : QString();
    auto cache = std::make_shared<QHash<QString, bool>>();
    const WordSuggestions::OrdinaryWord known = [spelling, language, cache](const QString& word) {
        const auto hit = cache->constFind(word);
        if (hit != cache->constEnd())
            return *hit;
        const bool ok = spelling && !language.isEmpty() && spelling->isCorrect(word, language);
        cache->insert(word, ok);
        return ok;
    };

    const QStringList candidates
        = WordSuggestions::suggest(m_services.fullName, transcripts, attendees, {}, known, 12);
    QStringList kept;
    const LearningLedger ledger;
    for (const QString& word : candidates) {
        if (ledger.isRejected(word))
            continue;
        kept.append(word);
        if (kept.size() == suggestionLimit)
            break;
    }
    co_return kept;
}

DictionaryPageModel::ReadResult DictionaryPageModel::readText(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { std::nullopt, ReadProblem::missing };
    if (file.size() > limit)
        return { std::nullopt, ReadProblem::tooLarge };
    // A file that grows while it is read is cut at the limit and counted too large.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return { std::nullopt, ReadProblem::tooLarge };
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return { std::nullopt, ReadProblem::notText };
    return { std::move(text), std::nullopt };
}

void DictionaryPageModel::importCSV()
{
    if (m_fileWork || !m_services.dialogs)
        return;
    runImport();
}

void DictionaryPageModel::exportCSV()
{
    if (m_fileWork || !m_services.dialogs || m_entries.isEmpty())
        return;
    runExport();
}

QCoro::Task<> DictionaryPageModel::runImport()
{
    m_fileWork = true;
    const std::shared_ptr<bool> alive = m_alive;
    std::shared_ptr<FileDialogs> dialogs = m_services.dialogs;
    const QString title = QString::fromUtf8("Import CSV");
    const std::optional<QString> path = co_await dialogs->openFile(title, csvFilters());
    if (!*alive)
        co_return;
    if (path) {
        // Read off the main thread: a big file must not stall the page.
        const QString file = *path;
        QFuture<ReadResult> reading = runInPool([file] { return readText(file); });
        const ReadResult read = co_await reading;
        if (!*alive)
            co_return;
        finishImport(read);
    }
    m_fileWork = false;
    emit fileWorkDone();
}

void DictionaryPageModel::finishImport(const ReadResult& read)
{
    if (!read.text) {
        if (read.problem != ReadProblem::missing)
            showToast(QStringLiteral("Couldn't read that file"), {});
        return;
    }
    const int count = DictionaryStore::importCSV(*read.text);
    reloadEntries();
    qCInfo(Log::ui()).noquote() << QStringLiteral("Dictionary: imported %1 entries").arg(count);
    showToast(count == 0 ? QStringLiteral("Nothing new to import")
                         : QStringLiteral("Imported ") + countedWords(count),
        {});
}

QCoro::Task<> DictionaryPageModel::runExport()
{
    m_fileWork = true;
    const std::shared_ptr<bool> alive = m_alive;
    std::shared_ptr<FileDialogs> dialogs = m_services.dialogs;
    const QString title = QString::fromUtf8("Export CSV");
    const QString name = QString::fromUtf8("lumavert-dictionary.csv");
    // A braced list in a coroutine trips GCC 12.
    std::vector<FileDialogs::Filter> filters(csvFilters().begin(), csvFilters().begin() + 1);
    const std::optional<QString> path = co_await dialogs->saveFile(title, name, filters);
    if (!*alive)
        co_return;
    if (path)
        exportTo(*path);
    m_fileWork = false;
    emit fileWorkDone();
}

void DictionaryPageModel::exportTo(const QString& path)
{
    QSaveFile file(path);
    const QByteArray bytes = DictionaryStore::exportCSV().toUtf8();
    QString error;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        error = file.errorString();
    if (!error.isEmpty()) {
        qCCritical(Log::ui()).noquote()
            << QStringLiteral("Dictionary export failed: %1").arg(error);
        showToast(QStringLiteral("Export failed \u2014 couldn't write the file"), {});
        return;
    }
    showToast(QStringLiteral("Exported ") + countedWords(rowTotal()), {});
}

} // namespace lumavert
