#include "app/context/WindowNames.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "base/PrivateApps.h"
#include "core/finishing/OrdinaryWords.h"
#include "core/input/AppQuirks.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include <pwd.h>
#include <unistd.h>

namespace lumavert {

namespace {

using Role = Accessibility::Role;

bool isSkipped(Role role)
{
    return role == Role::toolbar || role == Role::tabGroup || role == Role::menuBar
        || role == Role::menu || role == Role::menuItem;
}

// Labels of mail header fields in English, Dutch, German, French, Spanish and Italian.
const QSet<QString>& addressLabels()
{
    static const QSet<QString> labels { QStringLiteral("to"), QStringLiteral("cc"),
        QStringLiteral("bcc"), QStringLiteral("from"), QStringLiteral("subject"),
        QStringLiteral("aan"), QStringLiteral("van"), QStringLiteral("onderwerp"),
        QStringLiteral("an"), QStringLiteral("von"), QStringLiteral("betreff"),
        QStringLiteral("\u00e0"), QStringLiteral("de"), QStringLiteral("objet"),
        QStringLiteral("para"), QStringLiteral("asunto"), QStringLiteral("a"),
        QStringLiteral("oggetto"), QStringLiteral("da") };
    return labels;
}

bool isTrimmed(QChar c)
{
    return c == u' ' || c == u'\t' || c.isPunct();
}

QString labelOf(const QString& text)
{
    const QString lower = text.toLower();
    qsizetype begin = 0;
    qsizetype end = lower.size();
    while (begin < end && isTrimmed(lower.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(lower.at(end - 1)))
        --end;
    return lower.mid(begin, end - begin);
}

double middleY(const WindowTree::Frame& frame)
{
    return frame.y + frame.height / 2.0;
}

std::pair<QString, QString> userNames()
{
    const passwd* entry = getpwuid(getuid());
    if (!entry)
        return {};
    const QString login = QString::fromUtf8(entry->pw_name ? entry->pw_name : "");
    const QString gecos = QString::fromUtf8(entry->pw_gecos ? entry->pw_gecos : "");
    return { login, gecos.section(QLatin1Char(','), 0, 0).trimmed() };
}

WindowNames::Names defaultNames(const std::vector<ContextHints::WindowFragment>& fragments)
{
    static const auto [login, fullName] = userNames();
    return ContextHints::windowHints(fragments, login, fullName,
        [](const QString& word) { return OrdinaryWords::shared().contains(word); });
}

} // namespace

// The running state of one read.
struct WindowNames::Walk
{
    qint64 startMs = 0;
    WindowTree::Frame window;
    WindowTree::Frame focus;
    QList<WindowTree::Element> ancestors;
    QSet<QString> seen;
    std::vector<ContextHints::WindowFragment> fragments;
    std::vector<double> distances;
    int characters = 0;
    int elements = 0;
};

WindowNames::WindowNames(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
{
    if (!m_dependencies.tree)
        m_dependencies.tree = WindowTree::current();
    if (!m_dependencies.workspace)
        m_dependencies.workspace = Workspace::current();
    if (!m_dependencies.defaults)
        m_dependencies.defaults = UserDefaults::standard();
    if (!m_dependencies.namesFromWindow)
        m_dependencies.namesFromWindow = defaultNames;
    if (!m_dependencies.ownPid)
        m_dependencies.ownPid = qint32(QCoreApplication::applicationPid());
    // Inside the observed application, every focus or window change re-arms one read; quick
    // changes come to a single read after the last.
    connect(m_dependencies.tree.get(), &WindowTree::focusChanged, this, [this] {
        if (m_observedPID != 0)
            schedule(m_observedPID, readDelay);
    });
}

WindowNames::~WindowNames()
{
    *m_alive = false;
    stop();
}

WindowNames& WindowNames::shared()
{
    static WindowNames* instance = new WindowNames(Dependencies {});
    return *instance;
}

bool WindowNames::isEnabled() const
{
    const auto& defaults = *m_dependencies.defaults;
    if (const auto value = defaults.boolean(QStringLiteral("contextHintsEnabled")))
        return *value;
    return defaults.boolean(QStringLiteral("windowHintsEnabled")).value_or(true);
}

bool WindowNames::isReadable(const std::optional<Workspace::RunningApplication>& application) const
{
    if (!application || application->processIdentifier == *m_dependencies.ownPid)
        return false;
    const QString& id = application->bundleIdentifier;
    if (id.isEmpty() || ContextHints::isPrivateApp(id) || AppQuirks::forcePaste().contains(id))
        return false;
    return !id.startsWith(QLatin1String("ai.lumavert."));
}

void WindowNames::start()
{
    if (m_follow)
        return;
    m_follow = connect(
        m_dependencies.workspace.get(), &Workspace::frontmostChanged, this, &WindowNames::follow);
    follow();
}

void WindowNames::stop()
{
    disconnect(std::exchange(m_follow, {}));
    if (m_pending)
        std::exchange(m_pending, std::nullopt)->cancel();
    if (m_observedPID != 0) {
        m_observedPID = 0;
        m_dependencies.tree->watchFocus(0);
    }
    {
        std::lock_guard lock(m_lock);
        m_waiting.clear();
        ++m_generation;
    }
    // A read under way still walks the window and stores into this object; at quit it would
    // go on past the end of main, into what the exit is tearing down.
    m_queue.sync([] {});
}

void WindowNames::follow()
{
    const auto front = m_dependencies.workspace->frontmostApplication();
    const qint32 pid = isReadable(front) ? front->processIdentifier : 0;
    if (pid != m_observedPID)
        observe(pid);
}

void WindowNames::observe(qint32 pid)
{
    m_observedPID = pid;
    m_dependencies.tree->watchFocus(pid);
    if (pid != 0)
        schedule(pid, readDelay);
}

void WindowNames::schedule(qint32 pid, std::chrono::milliseconds delay)
{
    if (m_pending)
        std::exchange(m_pending, std::nullopt)->cancel();
    if (!isEnabled())
        return;
    CancelToken token;
    m_pending = token;
    runSchedule(pid, delay, token);
}

QCoro::Task<> WindowNames::runSchedule(
    qint32 pid, std::chrono::milliseconds delay, CancelToken token)
{
    const auto alive = m_alive;
    const bool elapsed = co_await m_clock.sleep(delay, token);
    if (!elapsed || token.isCancelled() || !*alive)
        co_return;
    enqueue(pid);
}

void WindowNames::enqueue(qint32 pid)
{
    quint64 generation = 0;
    {
        std::lock_guard lock(m_lock);
        if (m_waiting.contains(pid))
            return;
        m_waiting.insert(pid);
        generation = m_generation;
    }
    m_queue.async([this, pid, generation] { work(pid, generation); });
}

void WindowNames::work(qint32 pid, quint64 generation)
{
    {
        std::lock_guard lock(m_lock);
        if (generation != m_generation)
            return;
        m_waiting.remove(pid);
    }
    // Every read is checked, also those asked for by the hint gatherer.
    if (!isReadable(m_dependencies.workspace->runningApplication(pid)))
        return;
    OrdinaryWords::shared().load();
    const Read result = read(pid);
    if (!result.title)
        return;
    if (ContextHints::isPrivateWindow(*result.title)) {
        store(pid, *result.title, {});
        return;
    }
    const Names names = m_dependencies.namesFromWindow(result.fragments);
    store(pid, *result.title, names);
    qCInfo(Log::transcription, "window hints: %ld who + %ld more from %ld elements in %ld ms",
        long(names.who.size()), long(names.other.size()), long(result.elements),
        long(result.milliseconds));
}

WindowNames::Read WindowNames::read(qint32 pid) const
{
    WindowTree& tree = *m_dependencies.tree;
    Walk state;
    state.startMs = m_clock.monotonicMs();
    const auto application = tree.application(pid, messagingTimeout);
    const auto window
        = application ? tree.focusedWindow(*application, messagingTimeout) : std::nullopt;
    if (!window)
        return {};
    const auto windowAttributes = tree.attributes(*window, messagingTimeout);
    Read result;
    if (windowAttributes)
        result.title = windowAttributes->title;
    if (windowAttributes && windowAttributes->frame)
        state.window = *windowAttributes->frame;

    WindowTree::Element focused
        = tree.focusedElement(*application, messagingTimeout).value_or(*window);
    const auto focusAttributes
        = focused == *window ? windowAttributes : tree.attributes(focused, messagingTimeout);
    // Someone typing a password: nothing of this window is read.
    if (focusAttributes && focusAttributes->role == Role::passwordText)
        return {};
    state.focus
        = focusAttributes && focusAttributes->frame ? *focusAttributes->frame : state.window;
    state.ancestors = { focused };

    const auto spent = [&] {
        return state.elements >= elementBudget || state.characters >= characterBudget
            || m_clock.monotonicMs() - state.startMs >= timeBudgetMs;
    };
    if (focused == *window || (focusAttributes && focusAttributes->role == Role::webArea)) {
        walk(focused, state);
    } else {
        // Only what lies around the focused element, up to the window or its web area.
        WindowTree::Element current = focused;
        for (int level = 0; level < ancestorLimit && !spent(); ++level) {
            const auto parent = tree.parent(current, messagingTimeout);
            if (!parent)
                break;
            const auto parentAttributes = tree.attributes(*parent, messagingTimeout);
            if (parentAttributes) {
                for (const WindowTree::Element& child : parentAttributes->children) {
                    if (child == current || spent())
                        continue;
                    walk(child, state);
                }
            }
            state.ancestors.append(*parent);
            if (*parent == *window || (parentAttributes && parentAttributes->role == Role::webArea))
                break;
            current = *parent;
        }
    }

    // Nearest the focused element first; equal distances keep the order they were found in.
    std::vector<size_t> order(state.fragments.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (state.distances[a] != state.distances[b])
            return state.distances[a] < state.distances[b];
        return a < b;
    });
    for (size_t index : order)
        result.fragments.push_back(state.fragments[index]);
    result.elements = state.elements;
    result.milliseconds = int(m_clock.monotonicMs() - state.startMs);
    return result;
}

void WindowNames::walk(const WindowTree::Element& root, Walk& state) const
{
    WindowTree& tree = *m_dependencies.tree;
    QList<WindowTree::Element> stack { root };
    while (!stack.isEmpty()) {
        const WindowTree::Element element = stack.takeLast();
        if (state.elements >= elementBudget || state.characters >= characterBudget
            || m_clock.monotonicMs() - state.startMs >= timeBudgetMs)
            return;
        ++state.elements;
        const auto attributes = tree.attributes(element, messagingTimeout);
        if (!attributes || attributes->role == Role::passwordText || isSkipped(attributes->role))
            continue;

        const auto& frame = attributes->frame;
        const auto& window = state.window;
        if (frame && window.width > 0 && window.height > 0 && frame->width > 0) {
            const bool nearEdge = frame->x - window.x < 0.08 * window.width
                || (window.x + window.width) - (frame->x + frame->width) < 0.08 * window.width;
            if (nearEdge && frame->width < 0.33 * window.width
                && frame->height > 0.5 * window.height)
                continue;
        }

        const QString label
            = labelOf(attributes->description ? *attributes->description
                                              : attributes->title.value_or(QString()));
        const bool address = addressLabels().contains(label);
        const bool heading = attributes->role == Role::heading;
        std::vector<ContextHints::WindowFragment> candidates;
        if (attributes->value)
            candidates.push_back({ *attributes->value, address || heading });
        if (attributes->title)
            candidates.push_back({ *attributes->title, heading });
        if (attributes->description)
            candidates.push_back({ *attributes->description, false });
        for (ContextHints::WindowFragment& candidate : candidates) {
            if (candidate.text.isEmpty() || state.seen.contains(candidate.text))
                continue;
            state.seen.insert(candidate.text);
            candidate.text.truncate(keptTextLimit);
            candidate.who = candidate.who || candidate.text.contains(QLatin1Char('@'));
            state.distances.push_back(frame ? std::abs(middleY(*frame) - middleY(state.focus))
                                            : std::numeric_limits<double>::max());
            state.characters += int(candidate.text.size());
            state.fragments.push_back(std::move(candidate));
        }
        for (auto child = attributes->children.crbegin(); child != attributes->children.crend();
             ++child) {
            if (!state.ancestors.contains(*child))
                stack.append(*child);
        }
    }
}

void WindowNames::store(qint32 pid, const QString& title, const Names& names)
{
    {
        std::lock_guard lock(m_lock);
        m_entries.insert(pid, { title, names, m_clock.now() });
        if (m_entries.size() > cacheSize) {
            auto oldest = m_entries.begin();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->at < oldest->at)
                    oldest = it;
            }
            m_entries.erase(oldest);
        }
    }
    // The store runs on the queue's thread; listeners expect the object's own thread, as for
    // any of its signals. A call still queued when the object goes is dropped with it.
    postTo(this, [this, pid] { emit stored(pid); });
}

std::optional<WindowNames::Names> WindowNames::cached(qint32 pid, const QString& title) const
{
    std::lock_guard lock(m_lock);
    const auto entry = m_entries.constFind(pid);
    if (entry == m_entries.constEnd() || entry->title != title
        || entry->at.msecsTo(m_clock.now()) >= cacheLifeSeconds * 1000)
        return std::nullopt;
    return entry->names;
}

} // namespace lumavert
