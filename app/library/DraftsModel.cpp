#include "app/library/DraftsModel.h"

#include "app/library/DraftEditorRegistry.h"
#include "app/pill/TextDirection.h"
#include "base/SavePacing.h"
#include "base/Text.h"
#include "base/WritingToolsError.h"
#include "core/history/DraftText.h"
#include "core/writing/WritingToolsEngine.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace lumavert {
namespace {

Draft blankDraft(const QDateTime& now)
{
    return Draft(QUuid::createUuid(), QString(), now);
}

// Without regard to case or accents: "cafe" finds "CAFÉ".
QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

QUuid idOf(const QString& id)
{
    return QUuid::fromString(id);
}

} // namespace

DraftsModel::DraftsModel(std::shared_ptr<DraftStoring> store, Clock& clock, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(std::move(store))
    , m_clock(clock)
    , m_current(blankDraft(clock.now()))
{
}

DraftsModel::~DraftsModel()
{
    // The waits end now; their tasks see the model going and do nothing.
    if (m_saveToken)
        m_saveToken->cancel();
    if (m_deletedToken)
        m_deletedToken->cancel();
    m_lifetime.cancel();
}

QString DraftsModel::dayLabel(const QDateTime& date, const QDateTime& now)
{
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    const QLocale locale;
    return locale.toString(
        day, day.year() == today.year() ? QStringLiteral("MMM d") : QStringLiteral("MMM d, yyyy"));
}

int DraftsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant DraftsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_visible.size()))
        return {};
    const Draft& draft = m_visible[size_t(index.row())];
    switch (role) {
    case IdRole:
        return draft.id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case TitleRole:
        return DraftText::title(draft);
    case PreviewRole:
        return DraftText::cardPreview(draft);
    case PinnedRole:
        return draft.pinned;
    case CurrentRole:
        return draft.id == m_current.id;
    case WordCountRole:
        return DraftText::wordCount(draft);
    case DayRole:
        return dayLabel(draft.updated, m_clock.now());
    case TimeRole: {
        const QLocale locale;
        return locale.toString(draft.updated.toLocalTime().time(), Text::shortTimeFormat(locale));
    }
    case RightToLeftRole:
        return TextDirection::isRightToLeft(draft.text);
    default:
        return {};
    }
}

QHash<int, QByteArray> DraftsModel::roleNames() const
{
    return { { IdRole, "draftId" }, { TitleRole, "title" }, { PreviewRole, "preview" },
        { PinnedRole, "pinned" }, { CurrentRole, "isCurrent" }, { WordCountRole, "wordCount" },
        { DayRole, "day" }, { TimeRole, "time" }, { RightToLeftRole, "rightToLeft" } };
}

void DraftsModel::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_drafts = m_store->loadAll();
    if (!m_drafts.empty())
        setCurrent(m_drafts.front());
    refreshList();
}

void DraftsModel::bumpFocus()
{
    ++m_focusRequest;
    emit focusRequestChanged();
}

void DraftsModel::setCurrent(const Draft& draft)
{
    if (m_current == draft)
        return;
    m_current = draft;
    emit currentChanged();
}

void DraftsModel::requestFocus()
{
    load();
    bumpFocus();
}

void DraftsModel::newDraft()
{
    load();
    saveNow();
    setQuery(QString());
    if (!DraftText::isBlank(m_current)) {
        setCurrent(blankDraft(m_clock.now()));
        setStatus(QString());
        refreshList();
    }
    bumpFocus();
}

void DraftsModel::select(const QString& id)
{
    select(idOf(id));
}

void DraftsModel::select(const QUuid& id)
{
    if (id == m_current.id)
        return;
    const auto found = std::find_if(
        m_drafts.begin(), m_drafts.end(), [&](const Draft& d) { return d.id == id; });
    if (found == m_drafts.end())
        return;
    const Draft chosen = *found;
    saveNow();
    setCurrent(chosen);
    setStatus(QString());
    refreshList();
    bumpFocus();
}

bool DraftsModel::holds(const QUuid& id)
{
    load();
    return !id.isNull() && std::any_of(m_drafts.begin(), m_drafts.end(), [&](const Draft& d) {
        return d.id == id;
    });
}

void DraftsModel::setText(const QString& text, const QString& id)
{
    if (idOf(id) != m_current.id || text == m_current.text)
        return;
    if (m_working.isEmpty())
        setStatus(QString());
    Draft changed = m_current;
    changed.text = text;
    changed.updated = m_clock.now();
    setCurrent(changed);
    scheduleSave();
    refreshList();
}

void DraftsModel::cancelSave()
{
    if (m_saveToken)
        std::exchange(m_saveToken, std::nullopt)->cancel();
}

void DraftsModel::scheduleSave()
{
    const qint64 now = m_clock.monotonicMs();
    // A change on top of a pending write keeps the write's deadline: typing on without a pause
    // never puts it off for ever.
    const qint64 since = m_saveToken ? m_unsavedSinceMs : now;
    cancelSave();
    m_unsavedSinceMs = since;
    CancelToken token;
    m_saveToken = token;
    saveLater(m_current, token, SavePacing { saveDelay, longestUnsaved }.delay(since, now));
}

QCoro::Task<> DraftsModel::saveLater(Draft copy, CancelToken token, std::chrono::milliseconds delay)
{
    QPointer<DraftsModel> self(this);
    Clock& clock = m_clock;
    if (!co_await clock.sleep(delay, token) || token.isCancelled() || !self)
        co_return;
    self->m_saveToken.reset();
    self->save(copy);
}

void DraftsModel::saveNow()
{
    if (m_saveToken) {
        cancelSave();
        save(m_current);
        return;
    }
    retryFailed(QUuid());
}

void DraftsModel::retryFailed(const QUuid& except)
{
    const QList<Draft> failed = m_failed.values();
    for (const Draft& draft : failed) {
        if (draft.id != except && m_store->save(draft))
            m_failed.remove(draft.id);
    }
}

void DraftsModel::save(const Draft& draft)
{
    const bool hadFailed = !m_failed.isEmpty();
    // Writes that failed before go first, so a newer one is never overwritten by an older.
    retryFailed(draft.id);
    if (m_store->save(draft))
        m_failed.remove(draft.id);
    else
        m_failed.insert(draft.id, draft);
    std::erase_if(m_drafts, [&](const Draft& d) { return d.id == draft.id; });
    if (!DraftText::isBlank(draft))
        m_drafts.push_back(draft);
    std::stable_sort(m_drafts.begin(), m_drafts.end(),
        [](const Draft& a, const Draft& b) { return a.updated > b.updated; });
    if (hadFailed != !m_failed.isEmpty())
        emit saveProblemChanged();
    refreshList();
}

std::vector<Draft> DraftsModel::visibleDrafts() const
{
    std::vector<Draft> list;
    list.reserve(m_drafts.size() + 1);
    if (!DraftText::isBlank(m_current))
        list.push_back(m_current);
    for (const Draft& draft : m_drafts) {
        if (draft.id != m_current.id)
            list.push_back(draft);
    }
    list = DraftText::ordered(list);
    const QString query = m_query.trimmed();
    if (query.isEmpty())
        return list;
    const QString needle = folded(query);
    std::erase_if(list, [&](const Draft& d) { return !folded(d.text).contains(needle); });
    return list;
}

void DraftsModel::refreshList()
{
    std::vector<Draft> next = visibleDrafts();
    const bool sameRows = std::equal(next.begin(), next.end(), m_visible.begin(), m_visible.end(),
        [](const Draft& a, const Draft& b) { return a.id == b.id; });
    if (sameRows) {
        for (size_t row = 0; row < next.size(); ++row) {
            if (next[row] == m_visible[row])
                continue;
            m_visible[row] = next[row];
            emit dataChanged(index(int(row)), index(int(row)));
        }
        // The open draft's mark moves with `current`.
        if (!m_visible.empty())
            emit dataChanged(index(0), index(int(m_visible.size()) - 1), { CurrentRole });
        return;
    }
    const int before = int(m_visible.size());
    beginResetModel();
    m_visible = std::move(next);
    endResetModel();
    if (before != int(m_visible.size()))
        emit countChanged();
}

void DraftsModel::togglePin(const QString& id)
{
    const QUuid uuid = idOf(id);
    if (uuid == m_current.id) {
        saveNow();
        Draft flipped = m_current;
        flipped.pinned = !flipped.pinned;
        setCurrent(flipped);
        if (!DraftText::isBlank(m_current))
            save(m_current);
        refreshList();
        return;
    }
    const auto found = std::find_if(
        m_drafts.begin(), m_drafts.end(), [&](const Draft& d) { return d.id == uuid; });
    if (found == m_drafts.end())
        return;
    Draft flipped = *found;
    flipped.pinned = !flipped.pinned;
    save(flipped);
}

void DraftsModel::setLastDeleted(std::optional<Draft> draft)
{
    m_lastDeleted = std::move(draft);
    emit lastDeletedChanged();
}

void DraftsModel::remove(const QString& id)
{
    const QUuid uuid = idOf(id);
    const bool isCurrent = uuid == m_current.id;
    if (isCurrent)
        cancelSave();
    std::optional<Draft> deleted;
    if (isCurrent) {
        deleted = m_current;
    } else {
        const auto found = std::find_if(
            m_drafts.begin(), m_drafts.end(), [&](const Draft& d) { return d.id == uuid; });
        if (found != m_drafts.end())
            deleted = *found;
    }
    setLastDeleted(deleted);
    if (m_deletedToken)
        m_deletedToken->cancel();
    CancelToken token;
    m_deletedToken = token;
    forgetDeletedLater(token);
    m_store->remove(uuid);
    if (m_failed.remove(uuid) > 0 && m_failed.isEmpty())
        emit saveProblemChanged();
    std::erase_if(m_drafts, [&](const Draft& d) { return d.id == uuid; });
    if (isCurrent) {
        setCurrent(m_drafts.empty() ? blankDraft(m_clock.now()) : m_drafts.front());
        setStatus(QString());
        bumpFocus();
    }
    refreshList();
}

QCoro::Task<> DraftsModel::forgetDeletedLater(CancelToken token)
{
    QPointer<DraftsModel> self(this);
    Clock& clock = m_clock;
    if (!co_await clock.sleep(undoWindow, token) || token.isCancelled() || !self)
        co_return;
    self->m_deletedToken.reset();
    self->setLastDeleted(std::nullopt);
}

void DraftsModel::undoDelete()
{
    if (!m_lastDeleted)
        return;
    const Draft draft = *m_lastDeleted;
    if (m_deletedToken)
        std::exchange(m_deletedToken, std::nullopt)->cancel();
    setLastDeleted(std::nullopt);
    saveNow();
    save(draft);
    setCurrent(draft);
    setStatus(QString());
    refreshList();
    bumpFocus();
}

QString DraftsModel::selectedOrAllText() const
{
    if (m_editors && m_editors->currentEditor()) {
        const QuickTextView view(m_editors->currentEditor());
        return view.selectionLength() > 0 ? view.selectedText() : view.text();
    }
    return m_current.text;
}

void DraftsModel::askDrafts()
{
    saveNow();
    emit askRequested();
}

void DraftsModel::polish(const QString& tool, const QString& option)
{
    if (const auto found = WritingTool::fromRaw(tool))
        polish(*found, option.isEmpty() ? std::nullopt : std::optional(option));
}

void DraftsModel::polish(WritingTool tool, const std::optional<QString>& option)
{
    if (!m_working.isEmpty() || !m_editors || !m_editors->currentEditor())
        return;
    const QuickTextView view(m_editors->currentEditor());
    const QString whole = view.text();
    int start = view.selectionStart();
    int length = view.selectionLength();
    if (length < 1) {
        start = 0;
        length = int(whole.size());
    }
    const QString text = whole.mid(start, length);
    if (text.trimmed().isEmpty()) {
        setStatus(blankText);
        return;
    }
    if (text.size() > WritingToolsEngine::maxTextCharacters) {
        setStatus(WritingToolsError(WritingToolsError::Case::tooLong).message());
        return;
    }
    if (!m_backend) {
        setStatus(WritingToolsError(WritingToolsError::Case::unavailable).message());
        return;
    }
    setWorking(tool.progressText());
    setStatus(QString());
    runPolish(WritingRequest(tool, text, option), m_current.id, start, length);
}

QCoro::Task<> DraftsModel::runPolish(WritingRequest request, QUuid draft, int start, int length)
{
    QPointer<DraftsModel> self(this);
    const std::shared_ptr<WritingBackend> backend = m_backend;
    const QString sent = request.text;
    TextModel::Call call;
    call.cancel = m_lifetime;
    const TextModel::Result result
        = co_await backend->run(std::move(request), std::nullopt, std::move(call));
    if (!self || self->m_lifetime.isCancelled())
        co_return;
    self->setWorking(QString());
    if (self->m_current.id != draft)
        co_return; // another draft is open now: the result is dropped
    if (!result) {
        self->setStatus(result.error().message());
        co_return;
    }
    if (WritingToolsEngine::isSameText(*result, sent)) {
        self->setStatus(sameText);
        co_return;
    }
    QQuickItem* editor = self->m_editors ? self->m_editors->currentEditor() : nullptr;
    if (editor && editor->window()) {
        QuickTextView view(editor);
        const QString now = view.text();
        if (now.size() < start + length || now.mid(start, length) != sent)
            co_return; // the text under the range changed meanwhile
        if (!view.replace(start, length, *result))
            co_return;
        editor->forceActiveFocus();
        self->setStatus(changedText);
        co_return;
    }
    Draft changed = self->m_current;
    if (changed.text.size() < start + length || changed.text.mid(start, length) != sent)
        co_return;
    changed.text.replace(start, length, *result);
    changed.updated = self->m_clock.now();
    self->setCurrent(changed);
    self->save(changed);
    self->setStatus(changedText);
}

QString DraftsModel::currentId() const
{
    return m_current.id.toString(QUuid::WithoutBraces);
}

QString DraftsModel::currentTitle() const
{
    return DraftText::title(m_current);
}

int DraftsModel::currentWordCount() const
{
    return DraftText::wordCount(m_current);
}

bool DraftsModel::currentBlank() const
{
    return DraftText::isBlank(m_current);
}

void DraftsModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    refreshList();
}

void DraftsModel::setWorking(const QString& working)
{
    if (working == m_working)
        return;
    m_working = working;
    emit workingChanged();
}

void DraftsModel::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

} // namespace lumavert
