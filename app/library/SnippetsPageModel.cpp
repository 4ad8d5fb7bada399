#include "app/library/SnippetsPageModel.h"

#include "core/foundation/SnippetEngine.h"
#include "core/foundation/SnippetStore.h"
#include "platform/Clock.h"
#include "platform/ContactsSource.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace lumavert {
namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

const QString addPrefix = QStringLiteral("add:");

} // namespace

const std::vector<SnippetsPageModel::DetailEntry>& SnippetsPageModel::detailEntries()
{
    static const std::vector<DetailEntry> entries {
        { QStringLiteral("my email"), QStringLiteral("you@example.com") },
        { QStringLiteral("my phone"), QStringLiteral("+31 6 1234 5678") },
        { QStringLiteral("my address"), QStringLiteral("Street, city, postcode") },
        { QStringLiteral("my signature"), QStringLiteral("Best,\nYour name") },
    };
    return entries;
}

QStringList SnippetsPageModel::starterPhrases()
{
    return { QStringLiteral("my email"), QStringLiteral("my address"),
        QStringLiteral("my calendar link") };
}

QString SnippetsPageModel::contactFailureText(ContactsSource::Failure failure)
{
    switch (failure) {
    case ContactsSource::Failure::unavailable:
        return QStringLiteral("Couldn't reach your address book to read your own card in it. "
                              "Check that Evolution Data Server is installed, or type them in.");
    case ContactsSource::Failure::noOwnCard:
        return QStringLiteral("Couldn't read your contact card. Set up your own card in your "
                              "address book (in Contacts), or type them in.");
    }
    return {};
}

QString SnippetsPageModel::emptyCardText()
{
    return QStringLiteral("Your contact card has no email, phone or address yet.");
}

SnippetsPageModel::SnippetsPageModel(std::shared_ptr<ContactsSource> contacts, Clock& clock,
    std::optional<QList<Snippet>> preview, QObject* parent)
    : QObject(parent)
    , m_contacts(std::move(contacts))
    , m_clock(clock)
    , m_preview(std::move(preview))
    , m_rows({ QByteArrayLiteral("trigger"), QByteArrayLiteral("expansion"),
          QByteArrayLiteral("compactExpansion"), QByteArrayLiteral("accessibleName") })
{
    pageOpened();
    // Snippets changed elsewhere show on coming back; the store's own change notice is not
    // listened to.
    if (qGuiApp && !isPreview())
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    reload();
            });
}

SnippetsPageModel::~SnippetsPageModel()
{
    m_removedToken.cancel();
}

void SnippetsPageModel::pageOpened()
{
    ++m_opening;
    m_detailsDismissed = UserDefaults::standard()->boolean(dismissedKey).value_or(false);
    m_detailValues.clear();
    emit detailValuesChanged();
    setContactNote(std::nullopt);
    setSheet(std::nullopt);
    dismissRemoved();
    reload();
    emit shownChanged();
}

void SnippetsPageModel::reload()
{
    QList<Snippet> stored = m_preview ? *m_preview : SnippetStore::snippets();
    // Coming back to the application with nothing changed tells the views nothing.
    if (stored == m_snippets)
        return;
    m_snippets = std::move(stored);
    std::vector<KeyedListModel::Row> rows;
    for (const Snippet& snippet : sortedSnippets(m_snippets)) {
        const QString compact = compactExpansion(snippet.expansion);
        rows.push_back({ idText(snippet.id),
            { snippet.trigger, snippet.expansion, compact,
                QStringLiteral("When I say %1, type %2").arg(snippet.trigger, compact) } });
    }
    m_rows.apply(std::move(rows));
    emit snippetsChanged();
    emit shownChanged();
}

QVariantList SnippetsPageModel::existing() const
{
    QVariantList list;
    for (const Snippet& snippet : m_snippets)
        list << QVariantMap { { QStringLiteral("id"), idText(snippet.id) },
            { QStringLiteral("trigger"), snippet.trigger } };
    return list;
}

QVariantList SnippetsPageModel::missingDetailRows() const
{
    QVariantList list;
    for (const DetailEntry& entry : missingDetails())
        list << QVariantMap { { QStringLiteral("trigger"), entry.trigger },
            { QStringLiteral("prompt"), entry.prompt } };
    return list;
}

bool SnippetsPageModel::detailsShown() const
{
    return !m_detailsDismissed && !missingDetails().empty();
}

QVariantMap SnippetsPageModel::detailValues() const
{
    QVariantMap map;
    for (auto it = m_detailValues.begin(); it != m_detailValues.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

bool SnippetsPageModel::canSaveDetails() const
{
    return std::any_of(m_detailValues.begin(), m_detailValues.end(),
        [](const QString& value) { return !value.trimmed().isEmpty(); });
}

QString SnippetsPageModel::sheetKey() const
{
    if (!m_sheet)
        return {};
    return m_sheet->snippet ? idText(m_sheet->snippet->id) : addPrefix + m_sheet->trigger;
}

QString SnippetsPageModel::sheetSnippetId() const
{
    return m_sheet && m_sheet->snippet ? idText(m_sheet->snippet->id) : QString();
}

QString SnippetsPageModel::sheetTrigger() const
{
    if (!m_sheet)
        return {};
    return m_sheet->snippet ? m_sheet->snippet->trigger : m_sheet->trigger;
}

QString SnippetsPageModel::sheetExpansion() const
{
    return m_sheet && m_sheet->snippet ? m_sheet->snippet->expansion : QString();
}

const Snippet* SnippetsPageModel::find(const QUuid& id) const
{
    for (const Snippet& snippet : m_snippets)
        if (snippet.id == id)
            return &snippet;
    return nullptr;
}

void SnippetsPageModel::setSheet(std::optional<Sheet> sheet)
{
    const QString before = sheetKey();
    m_sheet = std::move(sheet);
    if (sheetKey() != before)
        emit sheetChanged();
}

void SnippetsPageModel::openAdd(const QString& trigger)
{
    setSheet(Sheet { std::nullopt, trigger });
}

void SnippetsPageModel::openEdit(const QString& snippetId)
{
    if (const Snippet* snippet = find(QUuid(snippetId)))
        setSheet(Sheet { *snippet, {} });
}

void SnippetsPageModel::sheetClosed()
{
    setSheet(std::nullopt);
}

bool SnippetsPageModel::saveFromEditor(const QString& trigger, const QString& expansion)
{
    if (isPreview())
        return true;
    const std::optional<QUuid> id
        = m_sheet && m_sheet->snippet ? std::optional<QUuid>(m_sheet->snippet->id) : std::nullopt;
    if (SnippetStore::save(trigger, expansion, id))
        return false;
    reload();
    return true;
}

void SnippetsPageModel::remove(const QString& snippetId)
{
    if (isPreview())
        return;
    const QUuid id(snippetId);
    const QList<Snippet> stored = SnippetStore::snippets();
    const auto found = std::find_if(
        stored.begin(), stored.end(), [&id](const Snippet& snippet) { return snippet.id == id; });
    if (found == stored.end())
        return;
    m_removedToken.cancel();
    m_removedToken = CancelToken();
    m_removed = Removed { *found, found - stored.begin() };
    SnippetStore::remove(id);
    reload();
    emit removedChanged();
    dismissRemovedLater(m_removedToken);
}

QString SnippetsPageModel::removedNotice() const
{
    return m_removed
        ? QStringLiteral("Removed \u201C") + m_removed->snippet.trigger + QStringLiteral("\u201D")
        : QString();
}

void SnippetsPageModel::undoRemove()
{
    if (!m_removed)
        return;
    QList<Snippet> stored = SnippetStore::snippets();
    // A snippet of that phrase made since then is the user's newer word.
    if (!SnippetStore::validate(
            m_removed->snippet.trigger, m_removed->snippet.expansion, stored, std::nullopt)) {
        stored.insert(std::min(m_removed->at, stored.size()), m_removed->snippet);
        SnippetStore::write(stored);
        reload();
    }
    dismissRemoved();
}

void SnippetsPageModel::dismissRemoved()
{
    m_removedToken.cancel();
    if (!m_removed)
        return;
    m_removed.reset();
    emit removedChanged();
}

QCoro::Task<> SnippetsPageModel::dismissRemovedLater(CancelToken token)
{
    QPointer<SnippetsPageModel> self(this);
    const bool slept = co_await m_clock.sleep(undoLasts, token);
    if (!self || !slept || token.isCancelled())
        co_return;
    self->dismissRemoved();
}

void SnippetsPageModel::removeEdited()
{
    if (m_sheet && m_sheet->snippet)
        remove(idText(m_sheet->snippet->id));
}

void SnippetsPageModel::setDetailValue(const QString& trigger, const QString& text)
{
    if (m_detailValues.value(trigger) == text && m_detailValues.contains(trigger))
        return;
    m_detailValues.insert(trigger, text);
    emit detailValuesChanged();
}

void SnippetsPageModel::saveDetails()
{
    if (isPreview())
        return;
    QMap<QString, QString> refused;
    std::optional<QString> note;
    for (const DetailEntry& entry : missingDetails(SnippetStore::snippets())) {
        const QString typed = m_detailValues.value(entry.trigger);
        const QString value = typed.trimmed();
        if (value.isEmpty())
            continue;
        // A refused value stays in its field with the editor's sentence for it, rather than
        // going without a word.
        if (const auto problem = SnippetStore::save(entry.trigger, value)) {
            refused.insert(entry.trigger, typed);
            if (!note)
                note = SnippetStore::message(*problem);
        }
    }
    m_detailValues = refused;
    emit detailValuesChanged();
    setContactNote(note);
    reload();
}

void SnippetsPageModel::useContactCard()
{
    readContactCard();
}

QCoro::Task<> SnippetsPageModel::readContactCard()
{
    QPointer<SnippetsPageModel> self(this);
    const int opening = m_opening;
    const auto answer = co_await MyContactCard::details(m_contacts);
    if (!self || self->m_opening != opening)
        co_return;
    self->applyCard(answer);
}

void SnippetsPageModel::applyCard(
    const tl::expected<MyContactCard::Details, ContactsSource::Failure>& answer)
{
    if (!answer) {
        setContactNote(contactFailureText(answer.error()));
        return;
    }
    const std::pair<QString, std::optional<QString>> pairs[] = {
        { QStringLiteral("my email"), answer->email },
        { QStringLiteral("my phone"), answer->phone },
        { QStringLiteral("my address"), answer->address },
    };
    bool changed = false;
    for (const auto& [trigger, value] : pairs) {
        if (!m_detailValues.value(trigger).isEmpty() || !value || value->isEmpty())
            continue;
        m_detailValues.insert(trigger, *value);
        changed = true;
    }
    if (changed)
        emit detailValuesChanged();
    setContactNote(answer->isEmpty() ? std::optional<QString>(emptyCardText()) : std::nullopt);
}

void SnippetsPageModel::dismissDetails()
{
    UserDefaults::standard()->set(dismissedKey, true);
    m_detailsDismissed = true;
    emit shownChanged();
}

void SnippetsPageModel::setContactNote(std::optional<QString> note)
{
    if (note == m_contactNote)
        return;
    m_contactNote = std::move(note);
    emit contactNoteChanged();
}

std::vector<SnippetsPageModel::DetailEntry> SnippetsPageModel::missingDetails(
    const QList<Snippet>& snippets)
{
    QSet<QString> present;
    for (const Snippet& snippet : snippets)
        present.insert(SnippetEngine::normalize(snippet.trigger));
    std::vector<DetailEntry> missing;
    for (const DetailEntry& entry : detailEntries())
        if (!present.contains(SnippetEngine::normalize(entry.trigger)))
            missing.push_back(entry);
    return missing;
}

QList<Snippet> SnippetsPageModel::sortedSnippets(QList<Snippet> snippets)
{
    std::stable_sort(snippets.begin(), snippets.end(),
        [](const Snippet& a, const Snippet& b) { return a.createdAt > b.createdAt; });
    return snippets;
}

QString SnippetsPageModel::compactExpansion(const QString& expansion)
{
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    static const QRegularExpression edges(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    QStringList kept;
    for (QString piece : expansion.split(lineBreak, Qt::SkipEmptyParts)) {
        piece.remove(edges);
        if (!piece.isEmpty())
            kept << piece;
    }
    return kept.join(QLatin1Char(' '));
}

} // namespace lumavert
