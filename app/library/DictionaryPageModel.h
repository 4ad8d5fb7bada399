#pragma once

#include "base/CancelToken.h"
#include "core/finishing/DictionaryListRow.h"
#include "core/foundation/DictionaryEntry.h"
#include "platform/Clock.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class CalendarSource;
class FileDialogs;
class SpellChecker;

// The dictionary page: the personal dictionary's rows with their search, the word sheet's
// checks, removal with an undo, the page's toasts, CSV import and export, and the words offered
// while the dictionary is empty. As a list model it holds the rows the search lets through.
// The store is the user defaults; every change re-reads it whole. Main thread.
class DictionaryPageModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int rowTotal READ rowTotal NOTIFY entriesChanged)
    Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY entriesChanged)
    Q_PROPERTY(bool searchAvailable READ searchAvailable NOTIFY entriesChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY visibleChanged)
    Q_PROPERTY(bool toastShown READ toastShown NOTIFY toastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastChanged)
    Q_PROPERTY(bool toastHasUndo READ toastHasUndo NOTIFY toastChanged)
    Q_PROPERTY(int toastSerial READ toastSerial NOTIFY toastChanged)
    Q_PROPERTY(bool suggestionsShown READ suggestionsShown NOTIFY suggestionsChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(QStringList addedTerms READ addedTerms NOTIFY entriesChanged)
    Q_PROPERTY(bool learnWords READ learnWords WRITE setLearnWords NOTIFY learnWordsChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TermRole,
        LearnedRole,
        DetailRole,
        AccessibleNameRole,
    };

    struct Services
    {
        Clock& clock;
        std::shared_ptr<FileDialogs> dialogs {};
        std::shared_ptr<SpellChecker> spelling {};
        std::shared_ptr<CalendarSource> calendar {};
        // The history database the suggestions read; empty: none.
        QString historyPath {};
        // The account's full name, for the suggestions.
        std::optional<QString> fullName {};
    };

    static constexpr auto toastWithUndo = std::chrono::milliseconds(4000);
    static constexpr auto toastWithoutUndo = std::chrono::milliseconds(2000);
    static constexpr int searchRowThreshold = 9;
    static constexpr qint64 maxImportBytes = 5 * 1024 * 1024;
    static constexpr int suggestionLimit = 6;
    static inline const QString changedNotification
        = QStringLiteral("ai.lumavert.mac.dictionary.changed");

    explicit DictionaryPageModel(Services services, QObject* parent = nullptr);
    ~DictionaryPageModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int rowTotal() const { return int(m_rows.size()); }
    bool hasEntries() const { return !m_entries.empty(); }
    bool searchAvailable() const { return rowTotal() >= searchRowThreshold; }
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    QString noMatchText() const;
    bool toastShown() const { return m_toast.has_value(); }
    QString toastMessage() const { return m_toast ? m_toast->message : QString(); }
    bool toastHasUndo() const { return m_toast && !m_toast->undo.empty(); }
    int toastSerial() const { return m_toastSerial; }
    bool suggestionsShown() const { return m_suggestions.has_value(); }
    QStringList suggestions() const { return m_suggestions.value_or(QStringList()); }
    QStringList addedTerms() const;
    bool learnWords() const;
    void setLearnWords(bool on);

    const std::vector<DictionaryList::Row>& visibleRows() const { return m_visible; }
    const QList<DictionaryEntry>& entries() const { return m_entries; }

    // The page came on screen: re-read, then look for words to offer.
    Q_INVOKABLE void loadOnAppear();
    Q_INVOKABLE void reloadEntries();
    // The word sheet's save: the message to show, or an empty text when the entry was taken.
    // `rowId` names the edited row; empty for adding.
    Q_INVOKABLE QString saveSheet(const QString& rowId, const QString& text);
    Q_INVOKABLE void addWord(const QString& word);
    Q_INVOKABLE void removeRow(const QString& rowId);
    Q_INVOKABLE void undoToast();
    Q_INVOKABLE void dismissToast();
    Q_INVOKABLE QString termOf(const QString& rowId) const;
    Q_INVOKABLE QString detailOf(const QString& rowId) const;
    Q_INVOKABLE bool learnedOf(const QString& rowId) const;
    Q_INVOKABLE void importCSV();
    Q_INVOKABLE void exportCSV();

    void addWords(const QStringList& words);
    void showToast(const QString& message, QList<DictionaryEntry> undo);
    // The words offered on an empty dictionary, at most six.
    QCoro::Task<QStringList> suggestedWords();

    // The first comma-separated field of a GECOS entry, trimmed; none when it is empty.
    static std::optional<QString> fullNameOfGecos(const QString& gecos);
    // The logged-in account's full name from its GECOS field.
    static std::optional<QString> accountFullName();
    // Cut at commas and line breaks; the pieces are not trimmed.
    static QStringList splitWords(const QString& text);

    enum class ReadProblem { missing, tooLarge, notText };
    struct ReadResult
    {
        std::optional<QString> text;
        std::optional<ReadProblem> problem;
    };
    // At most `limit` bytes of strict UTF-8.
    static ReadResult readText(const QString& path, qint64 limit = maxImportBytes);

signals:
    void entriesChanged();
    void searchChanged();
    void visibleChanged();
    void toastChanged();
    void suggestionsChanged();
    void learnWordsChanged();
    // After an import or export, finished or given up.
    void fileWorkDone();

private:
    struct Toast
    {
        QString message;
        QList<DictionaryEntry> undo;
    };

    void applyVisible();
    const DictionaryList::Row* row(const QString& rowId) const;
    QCoro::Task<> dismissLater(std::chrono::milliseconds after, CancelToken token);
    QCoro::Task<> loadSuggestions();
    QCoro::Task<> runImport();
    QCoro::Task<> runExport();
    void finishImport(const ReadResult& read);
    void exportTo(const QString& path);

    Services m_services;
    QList<DictionaryEntry> m_entries;
    std::vector<DictionaryList::Row> m_rows;
    std::vector<DictionaryList::Row> m_visible;
    QString m_search;
    std::optional<Toast> m_toast;
    int m_toastSerial = 0;
    CancelToken m_toastToken;
    std::optional<QStringList> m_suggestions;
    bool m_suggesting = false;
    bool m_fileWork = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumavert
