#include "app/ask/AccessibilityChatDriver.h"

#include "app/ask/OffMainThread.h"
#include "app/context/InstalledReaders.h"

#include "base/Text.h"
#include "core/agent/GoThere.h"
#include "core/agent/ReplyBox.h"

#include <algorithm>
#include <vector>

namespace lumavert {
namespace {

using Element = AccessibilityChatDriver::Element;
using Found = AccessibilityChatDriver::Found;
using Role = Accessibility::Role;
using Dependencies = AccessibilityChatDriver::Dependencies;
constexpr auto timeout = AccessibilityChatDriver::timeout;

const QStringList& searchWords()
{
    static const QStringList words = [] {
        QStringList list;
        for (const char* word :
            { "search", "جستجو", "zoeken", "suchen", "rechercher", "buscar", "cerca", "поиск" })
            list << QString::fromUtf8(word);
        return list;
    }();
    return words;
}

// Labels and titles are compared without direction marks, case and outer white space.
QString nameKey(const QString& text)
{
    return GoThere::key(text);
}

Dependencies filled(Dependencies dependencies)
{
    useInstalledReaders(dependencies);
    if (!dependencies.clock)
        dependencies.clock = &Clock::system();
    return dependencies;
}

// The steps that read or act on the application, each blocking its (worker) thread. Holds only
// its own copies of the backends, so a step that outlasts its caller still has them.
class Steps
{
public:
    explicit Steps(Dependencies dependencies)
        : d(std::move(dependencies))
    {
    }

    std::optional<Element> mainWindow(qint32 pid) const
    {
        const auto application = d.reader->application(pid, timeout);
        if (!application)
            return std::nullopt;
        if (auto window = d.reader->focusedWindow(*application, timeout))
            return window;
        const auto windows = d.reader->windows(*application, timeout);
        if (!windows || windows->isEmpty())
            return std::nullopt;
        return windows->constFirst();
    }

    std::vector<Found> search(
        const Element& window, const std::function<bool(const Found&)>& predicate) const
    {
        std::vector<Found> results;
        std::vector<std::pair<Element, int>> stack { { window, 0 } };
        const qint64 start = d.clock->monotonicMs();
        int examined = 0;
        while (!stack.empty()) {
            if (examined >= AccessibilityChatDriver::searchLimit
                || d.clock->monotonicMs() - start >= AccessibilityChatDriver::searchTime.count())
                break;
            const auto [element, depth] = stack.back();
            stack.pop_back();
            Found found = describe(element);
            ++examined;
            if (predicate(found)) {
                found.frame = d.reader->frame(element, timeout).value_or(QRectF());
                results.push_back(std::move(found));
            }
            if (depth >= AccessibilityChatDriver::depthLimit)
                continue;
            const auto children = d.reader->children(element, timeout);
            if (!children)
                continue;
            for (auto child = children->crbegin(); child != children->crend(); ++child)
                stack.emplace_back(*child, depth + 1);
        }
        return results;
    }

    std::vector<Found> findNamed(const Element& window, const QString& name) const
    {
        const QString wanted = nameKey(name);
        return search(window, [&](const Found& found) {
            return (found.role == Role::button || found.role == Role::heading)
                && nameKey(found.label) == wanted;
        });
    }

    std::vector<Found> findRows(const Element& window, const std::optional<Element>& skip) const
    {
        return search(window, [&](const Found& found) {
            const bool rowRole = found.role == Role::staticText || found.role == Role::cell
                || found.role == Role::row || found.role == Role::button;
            return rowRole && !found.label.isEmpty() && (!skip || found.element != *skip);
        });
    }

    std::vector<Found> findSearchFields(const Element& window) const
    {
        return search(window, [&](const Found& found) {
            if (found.role != Role::textField && found.role != Role::textArea
                && found.role != Role::searchField)
                return false;
            const QString label = Text::lowercased(found.label);
            return std::any_of(searchWords().begin(), searchWords().end(),
                [&](const QString& word) { return label.contains(word); });
        });
    }

    std::optional<Element> composeField(const Element& window) const
    {
        const auto inputs = search(window,
            [](const Found& found) { return found.role && ReplyBox::isFieldRole(*found.role); });
        std::vector<ReplyBox::Field> fields;
        for (const Found& input : inputs)
            fields.push_back({ input.role.value_or(Role::other), input.label, input.frame });
        const auto best = ReplyBox::bestField(fields);
        if (!best || *best < 0 || *best >= int(inputs.size()))
            return std::nullopt;
        return inputs[size_t(*best)].element;
    }

    // The chat's name when the window shows the chat of `name`.
    std::optional<QString> openChatName(
        const QString& name, const Element& window, qint32 pid) const
    {
        const QString title = d.reader->name(window, timeout).value_or(QString());
        if (auto shown = GoThere::titleMatch(title, name))
            return shown;
        const auto application = d.workspace->runningApplication(pid);
        const QString appName = application ? application->localizedName : QString();
        if (!nameKey(title).isEmpty() && nameKey(title) != nameKey(appName))
            return std::nullopt;
        const auto frame = d.reader->frame(window, timeout);
        if (!frame)
            return std::nullopt;
        const double bandEnd = frame->top() + std::max(0.15 * frame->height(), 90.0);
        const double chatStart = frame->left() + 0.3 * frame->width();
        for (const Found& found : findNamed(window, name)) {
            if (found.frame.top() < bandEnd && found.frame.left() > chatStart)
                return GoThere::stripDirectionMarks(found.label).trimmed();
        }
        return std::nullopt;
    }

    bool namesAnAction(const Element& element) const
    {
        QStringList text;
        for (const auto& part :
            { d.reader->name(element, timeout), d.reader->description(element, timeout) }) {
            if (part)
                text << *part;
        }
        return GoThere::isRisky(text.join(QLatin1Char(' ')));
    }

    // Selects (or with `press`, presses) the element or the nearest of its ancestors that
    // takes it; never one whose title or description holds an action word, nor anything above
    // it.
    bool activate(const Element& start, bool press) const
    {
        Element element = start;
        for (int tried = 0; tried <= AccessibilityChatDriver::ancestorLimit; ++tried) {
            if (namesAnAction(element))
                return false;
            const auto parent = d.reader->parent(element, timeout);
            if (press ? d.accessibility->press(element, timeout) : select(element, parent))
                return true;
            if (!parent || !parent->isValid())
                return false;
            element = *parent;
        }
        return false;
    }

    bool isFocused(const Element& element) const
    {
        const auto focused = d.accessibility->focusedElement(timeout);
        return focused && *focused == element;
    }

    // Keys go wherever the keyboard focus is: only to the field, in the active window.
    bool mayType(const Element& field, qint32 pid) const
    {
        const auto front = d.workspace->frontmostApplication();
        return front && front->processIdentifier == pid && isFocused(field);
    }

    std::optional<QString> value(const Element& field) const
    {
        return d.accessibility->value(field, timeout);
    }

    const Dependencies& dependencies() const { return d; }

private:
    Found describe(const Element& element) const
    {
        Found found;
        found.element = element;
        found.role = d.reader->role(element, timeout);
        for (const auto& label :
            { d.reader->name(element, timeout), d.reader->description(element, timeout) }) {
            if (label && !label->isEmpty()) {
                found.label = *label;
                return found;
            }
        }
        if (found.role == Role::staticText)
            found.label = d.reader->text(element, 0, -1, timeout).value_or(QString());
        return found;
    }

    bool select(const Element& element, const std::optional<Element>& parent) const
    {
        if (!parent || !parent->isValid())
            return false;
        const auto siblings = d.reader->children(*parent, timeout);
        if (!siblings)
            return false;
        const auto index = siblings->indexOf(element);
        return index >= 0 && d.accessibility->selectChild(*parent, int(index), timeout);
    }

    Dependencies d;
};

} // namespace

AccessibilityChatDriver::AccessibilityChatDriver()
    : AccessibilityChatDriver(Dependencies {})
{
}

AccessibilityChatDriver::AccessibilityChatDriver(Dependencies dependencies)
    : m_dependencies(filled(std::move(dependencies)))
    , m_clock(*m_dependencies.clock)
{
}

QString AccessibilityChatDriver::collapsed(const std::optional<QString>& text)
{
    if (!text)
        return {};
    return text->simplified();
}

QStringList AccessibilityChatDriver::chunks(const QString& line)
{
    QStringList pieces;
    for (qsizetype at = 0; at < line.size();) {
        qsizetype length = std::min<qsizetype>(chunkUnits, line.size() - at);
        if (length > 1 && at + length < line.size() && line.at(at + length - 1).isHighSurrogate())
            --length;
        pieces << line.mid(at, length);
        at += length;
    }
    return pieces;
}

// Every step's task is named before it is awaited: GCC 12 destroys some temporaries of a
// co_await expression twice, and a lambda turned into a std::function is one.

QCoro::Task<ChatDriver::OpenResult> AccessibilityChatDriver::open(QString person, qint32 pid)
{
    const Steps steps(m_dependencies);
    struct Start
    {
        std::optional<Element> window;
        std::optional<QString> open;
    };
    auto starting = offMainThread<Start>([steps, person, pid] {
        Start found;
        found.window = steps.mainWindow(pid);
        if (found.window)
            found.open = steps.openChatName(person, *found.window, pid);
        return found;
    });
    const Start start = co_await starting;
    if (!start.window)
        co_return OpenResult::notFound();
    if (start.open)
        co_return OpenResult::opened(*start.open);
    const Element window = *start.window;

    if (auto listed = co_await openFromList(person, window, std::nullopt, pid))
        co_return *listed;

    auto searching = offMainThread<std::vector<Found>>(
        [steps, window] { return steps.findSearchFields(window); });
    const std::vector<Found> fields = co_await searching;
    if (fields.empty())
        co_return OpenResult::notFound();
    const Element field = fields.front().element;
    if (!co_await typeInto(person, field, pid))
        co_return OpenResult::notFound();
    for (int attempt = 0; attempt < searchTries; ++attempt) {
        co_await m_clock.sleep(searchWait);
        if (auto listed = co_await openFromList(person, window, field, pid))
            co_return *listed;
    }
    co_return OpenResult::notFound();
}

QCoro::Task<std::optional<ChatDriver::OpenResult>> AccessibilityChatDriver::openFromList(
    QString person, Element window, std::optional<Element> skip, qint32 pid)
{
    const Steps steps(m_dependencies);
    auto listing = offMainThread<std::vector<Found>>(
        [steps, window, skip] { return steps.findRows(window, skip); });
    const std::vector<Found> rows = co_await listing;
    QStringList labels;
    for (const Found& row : rows)
        labels << row.label;
    const GoThere::Pick picked = GoThere::pick(labels, person);
    if (picked.kind == GoThere::Pick::Kind::ambiguous)
        co_return OpenResult::ambiguous(picked.labels);
    if (picked.kind == GoThere::Pick::Kind::none)
        co_return std::nullopt;

    const QList<int> candidates = GoThere::sameNameRows(labels, person).mid(0, candidateLimit);
    for (int index : candidates) {
        const Element row = rows[size_t(index)].element;
        const QString expected = GoThere::displayName(labels.at(index));
        for (const bool press : { false, true }) {
            auto activating
                = offMainThread<bool>([steps, row, press] { return steps.activate(row, press); });
            if (!co_await activating)
                continue;
            for (int check = 0; check < rowChecks; ++check) {
                co_await m_clock.sleep(rowCheckWait);
                auto reading
                    = offMainThread<std::optional<QString>>([steps, expected, window, pid] {
                          return steps.openChatName(expected, window, pid);
                      });
                if (const auto name = co_await reading)
                    co_return OpenResult::opened(*name);
            }
        }
    }
    co_return OpenResult::notFound();
}

QCoro::Task<bool> AccessibilityChatDriver::typeInto(QString text, Element field, qint32 pid)
{
    const Steps steps(m_dependencies);
    const QString wanted = collapsed(text);
    const auto holds = [&]() -> QCoro::Task<bool> {
        co_await m_clock.sleep(fieldWait);
        auto reading = offMainThread<bool>(
            [steps, field, wanted] { return collapsed(steps.value(field)) == wanted; });
        co_return co_await reading;
    };

    auto focusing = offMainThread<bool>([steps, field] {
        steps.dependencies().selection->focus(field, timeout);
        return collapsed(steps.value(field)).isEmpty();
    });
    const bool empty = co_await focusing;
    co_await m_clock.sleep(fieldWait);
    // Text already in the field is never added to or replaced.
    if (!empty)
        co_return false;

    auto inserting = offMainThread<bool>([steps, field, text] {
        return steps.dependencies().accessibility->setSelectedText(field, text, timeout);
    });
    if (co_await inserting && co_await holds())
        co_return true;
    auto checking = offMainThread<bool>([steps, field] {
        return steps.isFocused(field) && collapsed(steps.value(field)).isEmpty();
    });
    if (!co_await checking)
        co_return false;

    auto setting = offMainThread<bool>([steps, field, text] {
        return steps.dependencies().accessibility->setText(field, text, timeout);
    });
    if (co_await setting && co_await holds())
        co_return true;
    auto asking = offMainThread<bool>([steps, field, pid] {
        return collapsed(steps.value(field)).isEmpty() && steps.mayType(field, pid);
    });
    if (!co_await asking)
        co_return false;

    const QStringList lines = QString(text)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            auto breaking = offMainThread<bool>([steps, field, pid] {
                return steps.mayType(field, pid)
                    && steps.dependencies().accessibility->pressReturn(true, timeout);
            });
            if (!co_await breaking)
                co_return false;
        }
        for (const QString& chunk : chunks(lines.at(i))) {
            auto typing = offMainThread<bool>([steps, field, pid, chunk] {
                return steps.mayType(field, pid)
                    && steps.dependencies().accessibility->typeText(chunk, timeout);
            });
            if (!co_await typing)
                co_return false;
            co_await m_clock.sleep(chunkWait);
        }
    }
    for (int check = 0; check < typedChecks; ++check) {
        if (co_await holds())
            co_return true;
    }
    co_return false;
}

QCoro::Task<ChatDriver::PutResult> AccessibilityChatDriver::put(QString text, qint32 pid)
{
    const Steps steps(m_dependencies);
    struct Compose
    {
        std::optional<Element> field;
        bool empty = false;
    };
    auto finding = offMainThread<Compose>([steps, pid] {
        Compose found;
        if (const auto window = steps.mainWindow(pid))
            found.field = steps.composeField(*window);
        if (found.field)
            found.empty = collapsed(steps.value(*found.field)).isEmpty();
        return found;
    });
    const Compose compose = co_await finding;
    if (!compose.field)
        co_return PutResult::refused;
    if (!compose.empty)
        co_return PutResult::draftThere;
    const bool written = co_await typeInto(text, *compose.field, pid);
    co_return written ? PutResult::written : PutResult::refused;
}

QCoro::Task<bool> AccessibilityChatDriver::send(QString text, qint32 pid)
{
    const Steps steps(m_dependencies);
    const QString wanted = collapsed(text);
    auto pressing = offMainThread<std::optional<Element>>([steps, pid,
                                                              wanted]() -> std::optional<Element> {
        const auto window = steps.mainWindow(pid);
        const auto compose = window ? steps.composeField(*window) : std::nullopt;
        // Return is pressed only in the chat's own field, holding exactly the message.
        if (!compose || !steps.mayType(*compose, pid) || collapsed(steps.value(*compose)) != wanted)
            return std::nullopt;
        if (!steps.dependencies().accessibility->pressReturn(false, timeout))
            return std::nullopt;
        return compose;
    });
    const std::optional<Element> field = co_await pressing;
    if (!field)
        co_return false;
    const Element compose = *field;
    const auto left = [&]() -> QCoro::Task<bool> {
        for (int check = 0; check < sentChecks; ++check) {
            co_await m_clock.sleep(sentCheckWait);
            auto reading = offMainThread<bool>(
                [steps, compose] { return collapsed(steps.value(compose)).isEmpty(); });
            if (co_await reading)
                co_return true;
        }
        co_return false;
    };
    if (co_await left())
        co_return true;
    // A field that Return did not send may still send by its own action ("activate"), unless
    // its title names another action.
    auto confirming = offMainThread<bool>([steps, compose, wanted] {
        return collapsed(steps.value(compose)) == wanted && !steps.namesAnAction(compose)
            && steps.dependencies().accessibility->press(compose, timeout);
    });
    if (!co_await confirming)
        co_return false;
    co_return co_await left();
}

QCoro::Task<std::optional<QString>> AccessibilityChatDriver::kind(QString person, qint32 pid)
{
    const Steps steps(m_dependencies);
    auto reading
        = offMainThread<std::optional<QString>>([steps, person, pid]() -> std::optional<QString> {
              const auto window = steps.mainWindow(pid);
              if (!window)
                  return std::nullopt;
              QStringList labels;
              for (const Found& row : steps.findRows(*window, std::nullopt))
                  labels << row.label;
              for (int index : GoThere::sameNameRows(labels, person)) {
                  if (auto shown = GoThere::rowKind(labels.at(index)))
                      return shown;
              }
              return std::nullopt;
          });
    co_return co_await reading;
}

} // namespace lumavert
