#include "app/context/ContextHintGatherer.h"

#include "app/context/CodeIndex.h"
#include "app/context/HintSources.h"
#include "app/context/WindowNames.h"
#include "base/ContextHints.h"
#include "base/Log.h"
#include "core/finishing/ContextHintsStore.h"
#include "core/finishing/OrdinaryWords.h"
#include "core/finishing/ScreenNames.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/DictionaryStore.h"

#include <QElapsedTimer>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace lumavert {
namespace {

QString loginName()
{
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// UTF-16 units of the first `codePoints` code points of `text`.
qsizetype unitsOf(const QString& text, qsizetype codePoints)
{
    qsizetype units = 0;
    for (qsizetype seen = 0; seen < codePoints && units < text.size(); ++seen)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return units;
}

// The last `codePoints` code points of `text`.
QString lastCodePoints(const QString& text, qsizetype codePoints)
{
    const qsizetype count = text.toUcs4().size();
    if (count <= codePoints)
        return text;
    return text.mid(unitsOf(text, count - codePoints));
}

// A file URL's path or an absolute path; a web address names no file here.
std::optional<QString> documentPath(const QString& location)
{
    if (location.startsWith(QLatin1Char('/')))
        return location;
    const QUrl url(location);
    if (url.isValid() && url.isLocalFile())
        return url.toLocalFile();
    return std::nullopt;
}

} // namespace

ContextHintGatherer::ContextHintGatherer(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
    , m_queue(std::make_shared<SerialQueue>(QStringLiteral("ai.lumavert.hints")))
{
    if (!m_dependencies.reader)
        m_dependencies.reader = AccessibilityReader::current();
    if (!m_dependencies.workspace)
        m_dependencies.workspace = Workspace::current();
    if (!m_dependencies.codeIndex)
        m_dependencies.codeIndex = &CodeIndex::shared();
    if (!m_dependencies.sources)
        m_dependencies.sources = &HintSources::shared();
    if (!m_dependencies.isEnabled)
        m_dependencies.isEnabled = [] { return ContextHintsStore::enabled(); };
    if (!m_dependencies.blockedTerms)
        m_dependencies.blockedTerms = [] { return ContextHintsStore::blocked(); };
    if (!m_dependencies.vocabulary)
        m_dependencies.vocabulary = [] { return DictionaryStore::fullVocabulary(); };
    if (!m_dependencies.userName)
        m_dependencies.userName = loginName();
    if (!m_dependencies.isOrdinaryWord)
        m_dependencies.isOrdinaryWord
            = [](const QString& word) { return OrdinaryWords::shared().contains(word); };
    if (!m_dependencies.loadOrdinaryWords)
        m_dependencies.loadOrdinaryWords = [] { OrdinaryWords::shared().load(); };
}

ContextHintGatherer::~ContextHintGatherer()
{
    m_warmUp.cancel();
    *m_alive = false;
    if (m_warmUpLoad.joinable())
        m_warmUpLoad.join();
}

std::optional<SharedTask<QStringList>> ContextHintGatherer::gather(const DictationContext& context)
{
    if (!m_dependencies.isEnabled())
        return std::nullopt;
    if (!context.targetPID)
        return std::nullopt;
    if (ContextHints::isPrivateApp(context.targetAppBundleID))
        return std::nullopt;
    // In a terminal the field is the shell: neither it nor the people named around it are used.
    const bool readField = !context.terminal;
    QStringList calendar;
    if (m_dependencies.calendarNames)
        calendar = m_dependencies.calendarNames();
    return SharedTask<QStringList>(run(*context.targetPID, readField, std::move(calendar)));
}

QCoro::Task<QStringList> ContextHintGatherer::run(qint32 pid, bool readField, QStringList calendar)
{
    const qint64 started = m_clock.monotonicMs();
    const std::shared_ptr<bool> alive = m_alive;
    const auto read = co_await readWindow(pid, readField);
    if (!*alive)
        co_return QStringList {};
    if (read && read->title && ContextHints::isPrivateWindow(*read->title))
        co_return QStringList {};

    const auto& isOrdinary = m_dependencies.isOrdinaryWord;
    const QString& user = *m_dependencies.userName;
    ContextHints::Candidates candidates;
    candidates.calendar = calendar;
    candidates.code
        = m_dependencies.codeIndex->hints(read ? read->document : std::optional<QString> {});
    if (read && read->field)
        candidates.field += ContextHints::names(*read->field, user, true, isOrdinary);
    if (read && read->after)
        candidates.field += ContextHints::names(*read->after, user, false, isOrdinary);
    const QString title = read && read->title ? *read->title : QString();
    candidates.title = ContextHints::titleNames(title, user, isOrdinary);
    if (readField && read && m_dependencies.windowNames) {
        if (const auto names = m_dependencies.windowNames->cached(pid, title)) {
            candidates.who = names->who;
            candidates.window = names->other;
        } else {
            // For the next dictation here.
            m_dependencies.windowNames->schedule(pid, std::chrono::milliseconds(0));
        }
    }
    const QStringList blockedList = m_dependencies.blockedTerms();
    const QSet<QString> blocked(blockedList.begin(), blockedList.end());
    const auto hints
        = ContextHints::ranked(candidates, blocked, m_dependencies.vocabulary(), hintLimit);
    m_dependencies.sources->record(hints);
    qCInfo(Log::transcription(), "hints: %ld in %ld ms", long(hints.size()),
        long(m_clock.monotonicMs() - started));
    QStringList terms;
    for (const auto& hint : hints)
        terms.append(hint.term);
    co_return terms;
}

QCoro::Task<std::optional<ContextHintGatherer::WindowRead>> ContextHintGatherer::readWindow(
    qint32 pid, bool readField)
{
    // A read that ends after the deadline still holds the queue; the gatherer's destruction
    // waits for it.
    auto box = std::make_shared<ResumeOnce<std::optional<WindowRead>>>();
    m_queue->async([this, box, pid, readField] {
        box->resume(std::optional<WindowRead>(readWindowNow(pid, readField)));
    });
    CancelToken timer;
    deadline_internal::offerNothingAfter<WindowRead>(box, &m_clock, readDeadline, timer);
    // Awaited as a named object: GCC 12 destroys some temporaries of a co_await twice.
    deadline_internal::InstallAwaiter<WindowRead> installing(box);
    std::optional<WindowRead> read = co_await installing;
    timer.cancel();
    co_return read;
}

ContextHintGatherer::WindowRead ContextHintGatherer::readWindowNow(qint32 pid, bool readField) const
{
    AccessibilityReader& reader = *m_dependencies.reader;
    const auto timeout = messagingTimeout;
    WindowRead read;
    if (const auto running = m_dependencies.workspace->runningApplication(pid);
        running && ContextHints::isPrivateApp(running->bundleIdentifier))
        return read;
    const auto application = reader.application(pid, timeout);
    if (!application)
        return read;
    if (const auto window = reader.focusedWindow(*application, timeout)) {
        read.title = reader.name(*window, timeout);
        if (const auto location = reader.documentLocation(*window, timeout))
            read.document = documentPath(*location);
    }
    if (!readField)
        return read;

    const auto focused = reader.focusedElement(*application, timeout);
    if (!focused)
        return read;
    // A password field gives nothing, not even its length.
    if (reader.role(*focused, timeout) == Accessibility::Role::passwordText)
        return read;

    const auto selection
        = reader.selection(*focused, timeout).value_or(AccessibilityReader::Selection {});
    const int location = selection.start;
    const int start = std::max(0, location - sideLimit);
    if (location - start > 0)
        read.field = reader.text(*focused, start, location, timeout);

    const auto total = reader.characterCount(*focused, timeout);
    if (!total)
        return read;
    if (read.field || location == 0) {
        const int end = selection.end;
        const int rest = *total - end;
        if (rest > 0) {
            read.after = reader.text(*focused, end, end + std::min(rest, sideLimit), timeout);
            if (!read.after && *total <= wholeValueLimit) {
                // The whole text, taken only where it still agrees with what was read before.
                if (const auto value = reader.text(*focused, 0, -1, timeout)) {
                    const qsizetype endUnits = unitsOf(*value, end);
                    const QString before = value->left(endUnits);
                    const bool agrees = read.field ? before.endsWith(*read.field) : endUnits == 0;
                    if (agrees && endUnits < value->size())
                        read.after = value->mid(endUnits, unitsOf(value->mid(endUnits), sideLimit));
                }
            }
        }
        if (read.field)
            return read;
    }
    if (*total <= shortFieldLimit) {
        if (const auto value = reader.text(*focused, 0, -1, timeout))
            read.field = lastCodePoints(*value, sideLimit);
    }
    return read;
}

void ContextHintGatherer::warmUp()
{
    // The wait ends with the gatherer, so a clock that never gets there leaves nothing behind.
    // Past a cancel the gatherer may be gone: the thread is reached only before it.
    [](Clock& clock, std::function<void()> load, CancelToken token,
        std::thread& loader) -> QCoro::Task<> {
        const bool slept = co_await clock.sleep(warmUpDelay, token);
        if (slept && !token.isCancelled() && !loader.joinable())
            loader = std::thread(std::move(load));
    }(m_clock, m_dependencies.loadOrdinaryWords, m_warmUp, m_warmUpLoad);
    if (m_dependencies.windowNames)
        m_dependencies.windowNames->start();
}

} // namespace lumavert
