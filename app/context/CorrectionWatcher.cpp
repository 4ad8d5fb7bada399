#include "app/context/CorrectionWatcher.h"

#include "base/Log.h"
#include "core/finishing/LearningLedger.h"
#include "core/finishing/WordJudge.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryStore.h"
#include "core/history/SendLedger.h"

#include <QLocale>
#include <QSet>

namespace lumavert {
namespace {

bool hasCapitalAfterFirst(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (QChar::isUpper(points[i]))
            return true;
    }
    return false;
}

bool isBeyondLatin(const QString& text)
{
    for (const uint point : text.toUcs4()) {
        if (point > 0x024F)
            return true;
    }
    return false;
}

QSet<QString> dictionaryTermsLower()
{
    QSet<QString> terms;
    for (const auto& entry : DictionaryStore::entries())
        terms.insert(entry.term.toLower());
    return terms;
}

} // namespace

CorrectionWatcher::CorrectionWatcher()
    : CorrectionWatcher(Dependencies {})
{
}

CorrectionWatcher::CorrectionWatcher(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
{
    if (!m_dependencies.reader)
        m_dependencies.reader = AccessibilityReader::current();
    if (!m_dependencies.spelling)
        m_dependencies.spelling = SpellChecker::current();
    if (m_dependencies.languages.isEmpty())
        m_dependencies.languages = QLocale::system().uiLanguages();
}

CorrectionWatcher::~CorrectionWatcher()
{
    *m_alive = false;
    stop();
}

CorrectionWatcher& CorrectionWatcher::shared()
{
    // Kept for the life of the process: destroyed at exit, its worker would outlive Qt.
    static auto* watcher = new CorrectionWatcher();
    return *watcher;
}

bool CorrectionWatcher::learnWordsOn() const
{
    if (m_dependencies.learnWords)
        return m_dependencies.learnWords();
    return SettingsStore().learnWords();
}

void CorrectionWatcher::watch(
    const AccessibleTextInserter::Receipt& receipt, const std::optional<QString>& sessionFolder)
{
    stop();
    if (!learnWordsOn())
        return;
    const auto span = CorrectionLearner::insertedSpan(receipt.before, receipt.after);
    if (span.inserted.trimmed().isEmpty())
        return;
    const qint64 now = m_clock.monotonicMs();
    m_watch = Watch { receipt.element, span.prefix, span.suffix, span.inserted, receipt.after, now,
        now, sessionFolder };
    // Without events the one-second poll alone follows the field.
    m_textWatch = m_dependencies.reader->watchText(receipt.element);
    if (m_textWatch)
        connect(m_textWatch.get(), &AccessibilityReader::TextWatch::changed, this,
            &CorrectionWatcher::recordChange);
    startTicks();
}

void CorrectionWatcher::startTicks()
{
    if (m_ticks)
        m_ticks->cancel();
    CancelToken token;
    m_ticks = token;
    runTicks(token);
}

std::chrono::milliseconds CorrectionWatcher::nextTick() const
{
    // The field's events tell its changes: the watch wakes only when the last one may have
    // settled or its minute is up, as the poll would have found.
    if (!m_textWatch || !m_watch)
        return tick;
    qint64 due = m_watch->startedAtMs + watchLimitMs;
    if (m_watch->latest != m_watch->prefix + m_watch->inserted + m_watch->suffix)
        due = std::min(due, m_watch->changedAtMs + settleMs);
    return std::chrono::milliseconds(std::max<qint64>(0, due - m_clock.monotonicMs()));
}

void CorrectionWatcher::stop()
{
    m_textWatch.reset();
    if (m_ticks)
        m_ticks->cancel();
    m_ticks.reset();
    m_watch.reset();
}

QCoro::Task<> CorrectionWatcher::runTicks(CancelToken token)
{
    const std::shared_ptr<bool> alive = m_alive;
    while (true) {
        const bool slept = co_await m_clock.sleep(nextTick(), token);
        if (!slept || !*alive || token.isCancelled())
            co_return;
        onTick();
    }
}

std::optional<QString> CorrectionWatcher::readField() const
{
    if (!m_watch)
        return std::nullopt;
    return m_dependencies.reader->text(m_watch->element, 0, -1, readTimeout);
}

void CorrectionWatcher::onTick()
{
    if (!m_watch) {
        stop();
        return;
    }
    const qint64 now = m_clock.monotonicMs();
    if (now - m_watch->startedAtMs >= watchLimitMs) {
        learn();
        return;
    }
    if (const auto value = readField(); value && !value->isEmpty() && *value != m_watch->latest) {
        m_watch->latest = *value;
        m_watch->changedAtMs = now;
        return;
    }
    const QString original = m_watch->prefix + m_watch->inserted + m_watch->suffix;
    if (m_watch->latest != original && now - m_watch->changedAtMs >= settleMs)
        learn();
}

void CorrectionWatcher::recordChange()
{
    if (!m_watch)
        return;
    const auto value = readField();
    // A chat field empties when its message is sent: learn from the last text seen.
    if (!value || value->isEmpty()) {
        learn();
        return;
    }
    m_watch->latest = *value;
    m_watch->changedAtMs = m_clock.monotonicMs();
    // The settling is counted from this change.
    if (m_textWatch)
        startTicks();
}

void CorrectionWatcher::finishNow()
{
    if (!m_watch)
        return;
    if (const auto value = readField(); value && !value->isEmpty())
        m_watch->latest = *value;
    learn();
}

void CorrectionWatcher::learn()
{
    if (!m_watch)
        return;
    const Watch watch = *m_watch;
    stop();
    if (!learnWordsOn())
        return;
    const auto current = CorrectionLearner::editedSpan(watch.prefix, watch.suffix, watch.latest);
    if (!current)
        return;
    const QSet<QString> known = dictionaryTermsLower();
    const auto fixes = CorrectionLearner::candidates(watch.inserted, *current, {});
    QList<DictionaryStore::Pair> pairs;
    for (const auto& fix : fixes)
        pairs.append({ fix.wrong, fix.right });
    DictionaryStore::noteCorrections(pairs, m_clock.now());

    const LearningLedger ledger;
    std::vector<CorrectionLearner::Candidate> kept;
    for (const auto& fix : fixes) {
        if (!known.contains(fix.right.toLower()) && !ledger.isRejected(fix.right))
            kept.push_back(fix);
    }
    std::vector<CorrectionLearner::Candidate> asking;
    for (const auto& fix : kept) {
        if (CorrectionLearner::worthAsking(fix))
            asking.push_back(fix);
    }
    qCInfo(Log::session(), "learn: %ld fixes, %ld common, asking AI about %ld", long(kept.size()),
        long(kept.size() - asking.size()), long(asking.size()));
    if (asking.empty())
        return;
    m_learning.emplace(confirmAndAdd(std::move(asking), watch.sessionFolder));
}

std::vector<CorrectionLearner::Candidate> CorrectionWatcher::judgedLocally(
    const std::vector<CorrectionLearner::Candidate>& candidates) const
{
    SpellChecker& spelling = *m_dependencies.spelling;
    const QStringList available = spelling.availableLanguages();
    QStringList languages;
    for (const QString& preferred :
        m_dependencies.languages + QStringList { QStringLiteral("en") }) {
        QString underscored = preferred;
        underscored.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString base = preferred.section(QLatin1Char('-'), 0, 0);
        const QString chosen = available.contains(underscored) ? underscored
            : available.contains(base)                         ? base
                                                               : QString();
        if (!chosen.isEmpty() && !languages.contains(chosen))
            languages.append(chosen);
    }
    std::vector<CorrectionLearner::Candidate> kept;
    for (const auto& candidate : candidates) {
        if (hasCapitalAfterFirst(candidate.right)) {
            kept.push_back(candidate);
            continue;
        }
        for (const QString& piece : candidate.right.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Other scripts are left to the model: the local dictionaries would misjudge them.
            if (isBeyondLatin(piece))
                continue;
            const bool spelled
                = std::any_of(languages.cbegin(), languages.cend(), [&](const QString& language) {
                      return spelling.isCorrect(piece.toLower(), language);
                  });
            if (!spelled) {
                kept.push_back(candidate);
                break;
            }
        }
    }
    return kept;
}

QCoro::Task<> CorrectionWatcher::confirmAndAdd(
    std::vector<CorrectionLearner::Candidate> asking, std::optional<QString> sessionFolder)
{
    const std::shared_ptr<bool> alive = m_alive;
    std::vector<CorrectionLearner::Candidate> confirmed = judgedLocally(asking);
    const auto model = m_dependencies.model ? m_dependencies.model() : nullptr;
    if (model) {
        const std::shared_ptr<HistoryStore> history = m_dependencies.history;
        auto ledger = std::make_shared<SendLedger>();
        SendContext sending(QStringLiteral("learn words"));
        sending.textWords = int(asking.size());
        auto answering = model->generate(
            WordJudge::prompt(asking), TextModel::Call(SendScope(ledger, sending)));
        const TextModel::Result reply = co_await answering;
        // Whatever became of the watcher, what was sent joins the dictation's receipt.
        if (history && sessionFolder)
            ledger->attachReceipt(*sessionFolder, *history);
        if (!*alive)
            co_return;
        if (reply)
            confirmed = WordJudge::accepted(*reply, asking);
    }
    add(confirmed);
}

void CorrectionWatcher::add(const std::vector<CorrectionLearner::Candidate>& confirmed)
{
    const LearningLedger ledger;
    QStringList added;
    for (const auto& candidate : confirmed) {
        const QString& word = candidate.right;
        if (ledger.isRejected(word) || dictionaryTermsLower().contains(word.toLower()))
            continue;
        if (!DictionaryStore::learn(word))
            continue;
        NotificationCenter::defaultCenter().post(dictionaryChanged);
        added.append(word);
    }
    if (!added.isEmpty())
        emit learned(added);
}

void CorrectionWatcher::unlearn(const QString& word)
{
    LearningLedger().reject(word);
    QSet<QUuid> learned;
    for (const auto& entry : DictionaryStore::entries()) {
        if (entry.isLearned() && entry.term.compare(word, Qt::CaseInsensitive) == 0)
            learned.insert(entry.id);
    }
    DictionaryStore::remove(learned);
    NotificationCenter::defaultCenter().post(dictionaryChanged);
}

} // namespace lumavert
