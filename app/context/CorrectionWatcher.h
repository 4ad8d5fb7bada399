#pragma once

#include "base/CancelToken.h"
#include "base/TextModel.h"
#include "core/finishing/CorrectionLearner.h"
#include "core/input/AccessibleTextInserter.h"
#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"
#include "platform/SpellChecker.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class HistoryStore;

// Follows the field a dictation was typed into for a short while, works out which words the
// user corrected, and adds those that belong in the personal dictionary. Changes arrive as
// text-changed events; a one-second poll follows a field that sends none. The field's text is
// read with a short time-out. Main thread.
class CorrectionWatcher : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        // Empty: the installed backends and the system clock.
        std::shared_ptr<AccessibilityReader> reader;
        std::shared_ptr<SpellChecker> spelling;
        Clock* clock = nullptr;
        // Empty: the stored setting.
        std::function<bool()> learnWords;
        // Asks the text model about the corrections; empty: no key is stored, the local
        // spelling judgement decides.
        std::function<std::shared_ptr<TextModel>()> model;
        // The user's languages, most preferred first; empty: the system's.
        QStringList languages;
        // Where the model request joins the receipt of the dictation it learns from; empty:
        // the request is recorded nowhere.
        std::shared_ptr<HistoryStore> history;
    };

    static constexpr std::chrono::milliseconds readTimeout { 300 };
    static constexpr std::chrono::milliseconds tick { 1000 };
    static constexpr qint64 watchLimitMs = 60'000;
    static constexpr qint64 settleMs = 5'000;
    static inline const QString dictionaryChanged
        = QStringLiteral("ai.lumavert.mac.dictionary.changed");

    CorrectionWatcher();
    explicit CorrectionWatcher(Dependencies dependencies);
    ~CorrectionWatcher() override;

    static CorrectionWatcher& shared();

    // Replaces the model provider (the shared watcher starts without one).
    void setModel(std::function<std::shared_ptr<TextModel>()> model)
    {
        m_dependencies.model = std::move(model);
    }
    void setHistory(std::shared_ptr<HistoryStore> history)
    {
        m_dependencies.history = std::move(history);
    }

    // Starts following the field of an insertion; a running watch is stopped first. What the
    // learning sends is added to the receipt of the session in `sessionFolder`.
    void watch(const AccessibleTextInserter::Receipt& receipt,
        const std::optional<QString>& sessionFolder = std::nullopt);
    // Ends the watch without learning.
    void stop();
    // Concludes the watch now, from what the field holds now.
    void finishNow();
    // Takes back a learned word and never learns it again.
    void unlearn(const QString& word);

    bool isWatching() const { return m_watch.has_value(); }
    // The learning task of the last concluded watch, for tests; none when none ran.
    std::optional<QCoro::Task<>>& learning() { return m_learning; }

signals:
    // With the words just added to the dictionary, in the order they were added.
    void learned(const QStringList& words);

private:
    struct Watch
    {
        AccessibilityReader::Element element;
        QString prefix;
        QString suffix;
        QString inserted;
        QString latest;
        qint64 changedAtMs = 0;
        qint64 startedAtMs = 0;
        std::optional<QString> sessionFolder;
    };

    QCoro::Task<> runTicks(CancelToken token);
    void startTicks();
    // A second without the field's events; with them, until a change may have settled or the
    // watch's minute is up.
    std::chrono::milliseconds nextTick() const;
    void onTick();
    void recordChange();
    std::optional<QString> readField() const;
    void learn();
    QCoro::Task<> confirmAndAdd(
        std::vector<CorrectionLearner::Candidate> asking, std::optional<QString> sessionFolder);
    std::vector<CorrectionLearner::Candidate> judgedLocally(
        const std::vector<CorrectionLearner::Candidate>& candidates) const;
    void add(const std::vector<CorrectionLearner::Candidate>& confirmed);
    bool learnWordsOn() const;

    Dependencies m_dependencies;
    Clock& m_clock;
    std::optional<Watch> m_watch;
    std::unique_ptr<AccessibilityReader::TextWatch> m_textWatch;
    std::optional<CancelToken> m_ticks;
    std::optional<QCoro::Task<>> m_learning;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumavert
