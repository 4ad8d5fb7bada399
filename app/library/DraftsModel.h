#pragma once

#include "app/library/DraftEditorRegistry.h"
#include "base/CancelToken.h"
#include "base/WritingTool.h"
#include "core/cloud/WritingBackend.h"
#include "core/history/Draft.h"
#include "core/history/DraftStore.h"
#include "platform/Clock.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// The drafts behind the drafts page and the quick draft: the stored list, the open draft, the
// search, pins and the short undo of a delete. The open draft is written a moment after the
// last change; a write that fails stays pending and is tried again at the next save. As a list
// model it holds the drafts to show, in their order. Main thread.
class DraftsModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString currentId READ currentId NOTIFY currentChanged)
    Q_PROPERTY(QString currentText READ currentText NOTIFY currentChanged)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY currentChanged)
    Q_PROPERTY(int currentWordCount READ currentWordCount NOTIFY currentChanged)
    Q_PROPERTY(bool currentBlank READ currentBlank NOTIFY currentChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(qint64 focusRequest READ focusRequest NOTIFY focusRequestChanged)
    Q_PROPERTY(bool hasDeleted READ hasDeleted NOTIFY lastDeletedChanged)
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        PreviewRole,
        PinnedRole,
        CurrentRole,
        WordCountRole,
        DayRole,
        TimeRole,
        RightToLeftRole,
    };

    static constexpr std::chrono::milliseconds saveDelay { 600 };
    // Typing on without that pause still writes this long after the first change not on disk,
    // so that a crash loses no more than this of it.
    static constexpr std::chrono::milliseconds longestUnsaved { 2000 };
    static constexpr std::chrono::milliseconds undoWindow { 8000 };
    static inline const QString saveFailedText = QStringLiteral("Couldn't save this draft.");

    // A card's day: "Today", "Yesterday", the month and day this year, else with the year too.
    static QString dayLabel(const QDateTime& date, const QDateTime& now);

    DraftsModel(std::shared_ptr<DraftStoring> store, Clock& clock, QObject* parent = nullptr);
    ~DraftsModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Loads the drafts the first time, then asks the editor to take the focus.
    Q_INVOKABLE void requestFocus();
    // A new blank draft, unless the open one is blank already.
    Q_INVOKABLE void newDraft();
    Q_INVOKABLE void select(const QString& id);
    // The editor's whole text for the open draft; the write follows `saveDelay` later, or
    // sooner when `longestUnsaved` would pass first.
    Q_INVOKABLE void setText(const QString& text, const QString& id);
    // Does a pending write at once, and tries again the writes that failed.
    Q_INVOKABLE void saveNow();
    Q_INVOKABLE void togglePin(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void undoDelete();
    // The editor's selection, or the whole open draft when nothing is selected.
    Q_INVOKABLE QString selectedOrAllText() const;
    // Polishes the editor's selection, or the whole open draft, with a writing tool by its raw
    // value ("magic_fix", "concise_text", "change_tone" with a tone, "instruct" with the
    // instruction); the result replaces
    // exactly what was sent, as one undo step. Progress in `working`, the outcome in `status`.
    Q_INVOKABLE void polish(const QString& tool, const QString& option = {});
    void polish(WritingTool tool, const std::optional<QString>& option);
    // Saves what is pending, so that Ask reads every draft as it stands, then asks for Ask over
    // the drafts.
    Q_INVOKABLE void askDrafts();

    static inline const QString blankText = QStringLiteral("Write or say something first.");
    static inline const QString sameText = QStringLiteral("Already reads well.");
    static inline const QString changedText = QStringLiteral("Changed — Ctrl+Z to undo.");

    void save(const Draft& draft);
    void select(const QUuid& id);

    // Whether a stored draft has this id; loads the drafts the first time.
    bool holds(const QUuid& id);
    const std::vector<Draft>& drafts() const { return m_drafts; }
    const Draft& current() const { return m_current; }
    const std::optional<Draft>& lastDeleted() const { return m_lastDeleted; }
    // Pinned first, newest first, the open draft with its live text, filtered by the query.
    std::vector<Draft> visibleDrafts() const;
    bool isLoaded() const { return m_loaded; }
    bool savePending() const { return m_saveToken.has_value(); }

    QString currentId() const;
    QString currentText() const { return m_current.text; }
    QString currentTitle() const;
    int currentWordCount() const;
    bool currentBlank() const;
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString working() const { return m_working; }
    QString status() const { return m_status; }
    qint64 focusRequest() const { return m_focusRequest; }
    bool hasDeleted() const { return m_lastDeleted.has_value(); }
    QString saveProblem() const { return m_failed.isEmpty() ? QString() : saveFailedText; }
    int count() const { return int(m_visible.size()); }

    // Where the selection of the open draft is read.
    void setEditors(DraftEditorRegistry* editors) { m_editors = editors; }
    // The writing tools' engine; without one a polish says Gemini is not answering.
    void setWritingBackend(std::shared_ptr<WritingBackend> backend)
    {
        m_backend = std::move(backend);
    }
    // The progress line of a running polish; while set the editor is locked.
    void setWorking(const QString& working);
    void setStatus(const QString& status);

signals:
    void currentChanged();
    void queryChanged();
    void workingChanged();
    void statusChanged();
    void focusRequestChanged();
    void lastDeletedChanged();
    void saveProblemChanged();
    void countChanged();
    // The drafts are on disk as they stand; Ask should open over them.
    void askRequested();

private:
    void load();
    void bumpFocus();
    void setCurrent(const Draft& draft);
    void scheduleSave();
    void cancelSave();
    QCoro::Task<> saveLater(Draft copy, CancelToken token, std::chrono::milliseconds delay);
    QCoro::Task<> forgetDeletedLater(CancelToken token);
    void retryFailed(const QUuid& except);
    void setLastDeleted(std::optional<Draft> draft);
    void refreshList();
    QCoro::Task<> runPolish(WritingRequest request, QUuid draft, int start, int length);

    std::shared_ptr<DraftStoring> m_store;
    Clock& m_clock;
    QPointer<DraftEditorRegistry> m_editors;
    std::shared_ptr<WritingBackend> m_backend;
    // Ends the running polish's wait when the model goes.
    CancelToken m_lifetime;
    std::vector<Draft> m_drafts;
    Draft m_current;
    QString m_query;
    QString m_working;
    QString m_status;
    qint64 m_focusRequest = 0;
    std::optional<Draft> m_lastDeleted;
    std::optional<CancelToken> m_saveToken;
    // When the pending write's first change was made, on the monotonic clock.
    qint64 m_unsavedSinceMs = 0;
    std::optional<CancelToken> m_deletedToken;
    // Writes that failed, by draft: kept until a later save gets them to disk.
    QHash<QUuid, Draft> m_failed;
    bool m_loaded = false;
    std::vector<Draft> m_visible;
};

} // namespace lumavert
