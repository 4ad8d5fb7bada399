#pragma once

#include "app/library/MyContactCard.h"
#include "app/ui/KeyedListModel.h"
#include "base/CancelToken.h"
#include "core/foundation/Snippet.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;
class ContactsSource;

// The snippets page: the stored snippets newest first, the editor sheet's state, and the
// personal details ("my email", "my phone", "my address", "my signature"), which are ordinary
// snippets of those triggers, typed in or taken from the user's own contact card. The store
// is the user defaults; nothing is kept beside it. Main thread.
class SnippetsPageModel final : public QObject
{
    Q_OBJECT
    // Roles: key (the id), trigger, expansion, compactExpansion, accessibleName.
    Q_PROPERTY(QObject* rows READ rows CONSTANT)
    Q_PROPERTY(bool hasSnippets READ hasSnippets NOTIFY snippetsChanged)
    // Every snippet as { id, trigger }, for the editor's duplicate check.
    Q_PROPERTY(QVariantList existing READ existing NOTIFY snippetsChanged)
    // The detail rows still to fill, as { trigger, prompt }.
    Q_PROPERTY(QVariantList missingDetails READ missingDetailRows NOTIFY snippetsChanged)
    Q_PROPERTY(bool detailsShown READ detailsShown NOTIFY shownChanged)
    Q_PROPERTY(bool emptyStateShown READ emptyStateShown NOTIFY shownChanged)
    // The typed text of each detail field by trigger.
    Q_PROPERTY(QVariantMap detailValues READ detailValues NOTIFY detailValuesChanged)
    Q_PROPERTY(bool canSaveDetails READ canSaveDetails NOTIFY detailValuesChanged)
    // Empty: no note.
    Q_PROPERTY(QString contactNote READ contactNote NOTIFY contactNoteChanged)
    // The open editor: empty when none, else "add:" and its trigger, or the edited id.
    Q_PROPERTY(QString sheetKey READ sheetKey NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetSnippetId READ sheetSnippetId NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetTrigger READ sheetTrigger NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetExpansion READ sheetExpansion NOTIFY sheetChanged)
    Q_PROPERTY(QStringList starterPhrases READ starterPhrases CONSTANT)
    // What the last removal took, with Undo beside it; empty when there is nothing to undo.
    Q_PROPERTY(QString removedNotice READ removedNotice NOTIFY removedChanged)
    Q_PROPERTY(bool isPreview READ isPreview CONSTANT)

public:
    struct DetailEntry
    {
        QString trigger;
        QString prompt;
        bool operator==(const DetailEntry&) const = default;
    };

    static inline const QString dismissedKey = QStringLiteral("snippetDetailsDismissed");
    // As long as the dictionary's Undo.
    static constexpr auto undoLasts = std::chrono::milliseconds(4000);
    static const std::vector<DetailEntry>& detailEntries();
    static QStringList starterPhrases();

    // Texts of the contact-card read.
    static QString contactFailureText(ContactsSource::Failure failure);
    static QString emptyCardText();

    // With `preview` the page shows that list and changes nothing: saves and removals are
    // answered as done and the store is never written.
    SnippetsPageModel(std::shared_ptr<ContactsSource> contacts, Clock& clock,
        std::optional<QList<Snippet>> preview = std::nullopt, QObject* parent = nullptr);
    ~SnippetsPageModel() override;

    QObject* rows() { return &m_rows; }
    bool isPreview() const { return m_preview.has_value(); }
    const QList<Snippet>& snippets() const { return m_snippets; }
    bool hasSnippets() const { return !m_snippets.isEmpty(); }
    QVariantList existing() const;
    std::vector<DetailEntry> missingDetails() const { return missingDetails(m_snippets); }
    QVariantList missingDetailRows() const;
    bool detailsShown() const;
    bool emptyStateShown() const { return m_snippets.isEmpty() && !detailsShown(); }
    bool detailsDismissed() const { return m_detailsDismissed; }
    QVariantMap detailValues() const;
    bool canSaveDetails() const;
    QString contactNote() const { return m_contactNote.value_or(QString()); }
    QString sheetKey() const;
    QString sheetSnippetId() const;
    QString sheetTrigger() const;
    QString sheetExpansion() const;
    QString removedNotice() const;

    // The page came on screen: its state starts afresh, as the page's own does.
    Q_INVOKABLE void pageOpened();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void openAdd(const QString& trigger = QString());
    Q_INVOKABLE void openEdit(const QString& snippetId);
    Q_INVOKABLE void sheetClosed();
    // The editor's save for the open sheet; true when the store took it.
    Q_INVOKABLE bool saveFromEditor(const QString& trigger, const QString& expansion);
    Q_INVOKABLE void remove(const QString& snippetId);
    // The editor's delete: the edited snippet, nothing when adding.
    Q_INVOKABLE void removeEdited();
    // Puts the last removed snippet back where it was.
    Q_INVOKABLE void undoRemove();
    Q_INVOKABLE void dismissRemoved();
    Q_INVOKABLE void setDetailValue(const QString& trigger, const QString& text);
    Q_INVOKABLE void saveDetails();
    Q_INVOKABLE void useContactCard();
    Q_INVOKABLE void dismissDetails();

    // Finishes when the card read it starts has been applied.
    QCoro::Task<> readContactCard();

    // The entries of the details table whose trigger no snippet has (compared normalised).
    static std::vector<DetailEntry> missingDetails(const QList<Snippet>& snippets);
    // Newest first; equal creation times keep their stored order.
    static QList<Snippet> sortedSnippets(QList<Snippet> snippets);
    // The expansion's non-empty lines, trimmed of spaces and tabs, joined by single spaces.
    static QString compactExpansion(const QString& expansion);

signals:
    void snippetsChanged();
    void shownChanged();
    void detailValuesChanged();
    void contactNoteChanged();
    void sheetChanged();
    void removedChanged();

private:
    struct Sheet
    {
        // None: adding.
        std::optional<Snippet> snippet;
        QString trigger;
    };

    const Snippet* find(const QUuid& id) const;
    void setContactNote(std::optional<QString> note);
    void setSheet(std::optional<Sheet> sheet);
    void applyCard(const tl::expected<MyContactCard::Details, ContactsSource::Failure>& answer);
    QCoro::Task<> dismissRemovedLater(CancelToken token);

    std::shared_ptr<ContactsSource> m_contacts;
    Clock& m_clock;
    const std::optional<QList<Snippet>> m_preview;
    KeyedListModel m_rows;
    QList<Snippet> m_snippets;
    std::optional<Sheet> m_sheet;
    QMap<QString, QString> m_detailValues;
    bool m_detailsDismissed = false;
    std::optional<QString> m_contactNote;
    struct Removed
    {
        Snippet snippet;
        // Its place in the stored list.
        qsizetype at = 0;
    };
    std::optional<Removed> m_removed;
    CancelToken m_removedToken;
    // Counts the page's openings: a card read started on an earlier one applies nothing.
    int m_opening = 0;
};

} // namespace lumavert
