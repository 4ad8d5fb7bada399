#include "app/context/PointerText.h"

#include "app/context/AccessibilityWaker.h"
#include "app/context/CapturedSelection.h"
#include "app/context/InstalledReaders.h"
#include "app/context/SelectionGeometry.h"
#include "base/PrivateApps.h"
#include "base/ResumeOnce.h"
#include "base/Text.h"
#include "core/agent/PointerNode.h"
#include "core/finishing/ConversationScope.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/SerialQueue.h"
#include "core/writing/TextParagraph.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace lumavert {
namespace {

using Role = Accessibility::Role;

bool isContainerRole(Role role)
{
    return role == Role::webArea || role == Role::scrollArea || role == Role::group;
}

bool isHitRole(Role role)
{
    return role == Role::staticText || role == Role::textArea || role == Role::textField
        || role == Role::cell;
}

bool isTextRole(Role role)
{
    return role == Role::textArea || role == Role::textField || role == Role::staticText;
}

bool isBlockRole(Role role)
{
    return role == Role::staticText || role == Role::cell;
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// AT-SPI's embedded-object character: where a child's own text stands in its parent's.
constexpr char16_t embeddedObject = 0xFFFC;

} // namespace

PointerText::PointerText()
    : PointerText(Dependencies {})
{
}

PointerText::PointerText(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
{
    useInstalledReaders(m_dependencies);
    if (!m_dependencies.ownPID)
        m_dependencies.ownPID = qint32(QCoreApplication::applicationPid());
    if (!m_dependencies.screens)
        m_dependencies.screens = [] { return SelectionGeometry::screens(); };
    if (!m_dependencies.wake)
        m_dependencies.wake = [](const QString& appID, qint32 pid) {
            AccessibilityWaker::shared().wakeIfNeeded(appID, pid, AccessibilityWaker::hold);
        };
}

PointerText::~PointerText() = default;

QCoro::Task<std::optional<PointerTarget>> PointerText::current(double budget)
{
    const auto point = m_dependencies.selection->pointer();
    if (!point)
        co_return std::nullopt;
    // Screens are the GUI's to answer: read here, on the main thread.
    const QList<QRectF> screens = m_dependencies.screens();
    if (!m_queue)
        m_queue = std::make_unique<SerialQueue>(QStringLiteral("ai.lumavert.pointer"));
    auto box = std::make_shared<ResumeOnce<std::optional<PointerTarget>>>();
    // The queue ends before the rest of this object, so the read may hold `this`.
    m_queue->async([this, box, point = *point, screens] { box->resume(target(point, screens)); });
    CancelToken timer;
    deadline_internal::offerNothingAfter<PointerTarget>(
        box, &m_clock, deadline_internal::limitFromSeconds(budget), timer);
    // Awaited as a named object: GCC 12 destroys some temporaries of a co_await twice.
    deadline_internal::InstallAwaiter<PointerTarget> installing(box);
    std::optional<PointerTarget> found = co_await installing;
    timer.cancel();
    co_return found;
}

std::optional<PointerTarget> PointerText::target(QPointF point, const QList<QRectF>& screens) const
{
    Accessibility& accessibility = *m_dependencies.accessibility;
    auto element = m_dependencies.selection->elementAt(point, timeout);
    if (!element)
        return std::nullopt;
    if (isContainerRole(roleOf(*element))) {
        int visits = 0;
        if (auto inner = descend(*element, 0, visits, point))
            element = inner;
    }
    const auto pid = accessibility.processID(*element, timeout);
    if (!pid || *pid == 0 || *pid == m_dependencies.ownPID)
        return std::nullopt;
    const auto application = m_dependencies.workspace->runningApplication(*pid);
    const QString appID = application ? application->bundleIdentifier : QString();
    if (ContextHints::isPrivateApp(appID))
        return std::nullopt;
    m_dependencies.wake(appID, *pid);

    const Role role = roleOf(*element);
    if (role == Role::passwordText)
        return std::nullopt;

    PointerTarget base;
    base.element = *element;
    base.pid = *pid;
    if (application) {
        base.bundleID = application->bundleIdentifier;
        base.appName = application->localizedName;
    }

    std::optional<PointerTarget> found;
    if (isBlockRole(role) && isInWebArea(*element))
        found = webBlock(*element, base, screens);
    if (!found && isTextRole(role)) {
        found = paragraphTarget(*element, role, point, base, screens);
        if (!found && role == Role::staticText)
            found = labelTarget(*element, base, screens);
    }
    if (found)
        found->isInFocusedWindow = isInFocusedWindow(*element, *pid);
    return found;
}

std::optional<QString> PointerText::stringForRange(const Element& element, Range range) const
{
    return m_dependencies.selection->text(element, range, timeout);
}

Role PointerText::roleOf(const Element& element) const
{
    return m_dependencies.accessibility->role(element, timeout).value_or(Role::other);
}

std::optional<PointerText::Element> PointerText::descend(
    const Element& element, int depth, int& visits, QPointF point) const
{
    if (depth > depthLimit || visits >= visitLimit)
        return std::nullopt;
    ++visits;
    AccessibilityReader& reader = *m_dependencies.reader;
    if (depth >= 1 && isHitRole(roleOf(element))) {
        if (PointerIntent::covers(reader.frame(element, timeout), point))
            return element;
        return std::nullopt;
    }
    const auto children = reader.children(element, timeout);
    if (!children)
        return std::nullopt;
    const int count = std::min(int(children->size()), childLimit);
    // Last first: later children are drawn above earlier ones.
    for (int i = count - 1; i >= 0; --i) {
        const Element& child = children->at(i);
        const auto frame = reader.frame(child, timeout);
        if (!frame)
            continue;
        if (!frame->contains(point) && !ConversationScope::isTinyFrame(frame))
            continue;
        if (auto found = descend(child, depth + 1, visits, point))
            return found;
    }
    return std::nullopt;
}

bool PointerText::isInWebArea(const Element& element) const
{
    AccessibilityReader& reader = *m_dependencies.reader;
    Element current = element;
    for (int i = 0; i < webAreaClimb; ++i) {
        const auto parent = reader.parent(current, timeout);
        if (!parent || !parent->isValid())
            return false;
        if (roleOf(*parent) == Role::webArea)
            return true;
        current = *parent;
    }
    return false;
}

std::optional<PointerTarget> PointerText::webBlock(
    const Element& element, PointerTarget base, const QList<QRectF>& screens) const
{
    AccessibilityReader& reader = *m_dependencies.reader;
    std::vector<Element> chain { element };
    std::vector<Role> roles { roleOf(element) };
    for (int i = 0; i < chainLimit; ++i) {
        const auto parent = reader.parent(chain.back(), timeout);
        if (!parent || !parent->isValid())
            break;
        const Role role = roleOf(*parent);
        // Never text from above the page.
        if (role == Role::webArea)
            break;
        chain.push_back(*parent);
        roles.push_back(role);
    }

    std::vector<std::optional<QString>> texts(chain.size());
    const auto textOf = [&](size_t i) -> const QString& {
        if (!texts[i]) {
            int budget = collectBudget;
            texts[i] = collectText(chain[i], budget);
        }
        return *texts[i];
    };
    std::vector<PointerNode> nodes;
    for (size_t i = 0; i < chain.size(); ++i) {
        PointerNode node;
        node.role = roles[i];
        const auto frame = reader.frame(chain[i], timeout);
        node.width = frame ? frame->width() : 0;
        if (i < 4 || roles[i] == Role::article)
            node.textLength = Text::graphemeCount(textOf(i));
        nodes.push_back(node);
    }
    const size_t chosen = size_t(std::clamp(PointerBlock::choose(nodes), 0, int(chain.size()) - 1));
    const QString text = textOf(chosen).trimmed();
    if (text.isEmpty() || Text::graphemeCount(text) > blockLimit)
        return std::nullopt;
    base.text = text;
    base.element = chain[chosen];
    base.anchor = std::nullopt;
    if (const auto frame = reader.frame(chain[chosen], timeout))
        base.anchor = CapturedSelection::anchorRect(*frame, screens);
    return base;
}

std::optional<PointerTarget> PointerText::paragraphTarget(const Element& element, Role role,
    QPointF point, PointerTarget base, const QList<QRectF>& screens) const
{
    TextSelection& selection = *m_dependencies.selection;
    const auto index = selection.indexAt(element, point, timeout);
    if (!index || *index < 0)
        return std::nullopt;
    const auto value = m_dependencies.accessibility->value(element, timeout);
    const int count = value ? int(value->size()) : 0;
    if (count < 1)
        return std::nullopt;
    // Past the end reads the last character.
    const int at = std::min(count - 1, *index);
    const auto character = selection.text(element, Range { at, 1 }, timeout);
    if (!character || isBlank(*character))
        return std::nullopt;
    const auto box = selection.bounds(element, Range { at, 1 }, timeout);
    if (!box || box->width() >= widestCharacter || !box->adjusted(-8, -6, 8, 6).contains(point))
        return std::nullopt;
    const auto found = paragraph(element, std::min(*index, count), count);
    if (!found)
        return std::nullopt;

    base.text = found->text;
    // A label's text is never replaced, nor a text the application does not let be edited.
    const bool editable
        = m_dependencies.accessibility->isEditable(element, timeout).value_or(false);
    if (editable && role != Role::staticText)
        base.range = found->range;
    if (const auto bounds = selection.bounds(element, found->range, timeout))
        base.anchor = CapturedSelection::anchorRect(*bounds, screens);
    return base;
}

std::optional<PointerText::Paragraph> PointerText::paragraph(
    const Element& element, int index, int count) const
{
    const int start = std::max(0, index - 2000);
    const int length = std::min(count - start, 4000);
    if (length < 1)
        return std::nullopt;
    const auto window = stringForRange(element, Range { start, length });
    if (!window)
        return std::nullopt;
    const auto found = TextParagraph::range(*window, index - start);
    if (!found || found->second < 1)
        return std::nullopt;
    return Paragraph { window->mid(found->first, found->second),
        Range { start + found->first, found->second } };
}

std::optional<PointerTarget> PointerText::labelTarget(
    const Element& element, PointerTarget base, const QList<QRectF>& screens) const
{
    std::optional<QString> text;
    const auto value = m_dependencies.accessibility->value(element, timeout);
    if (value && value->size() <= labelLimit && !isBlank(*value))
        text = value->trimmed();
    if (!text)
        if (const auto bubble
            = ConversationScope::clean(m_dependencies.reader->name(element, timeout)))
            text = bubble->first;
    if (!text || isBlank(*text))
        return std::nullopt;
    base.text = *text;
    base.range = std::nullopt;
    if (const auto frame = m_dependencies.reader->frame(element, timeout))
        base.anchor = CapturedSelection::anchorRect(*frame, screens);
    return base;
}

bool PointerText::isInFocusedWindow(const Element& element, qint32 pid) const
{
    const auto front = m_dependencies.workspace->frontmostApplication();
    if (!front || front->processIdentifier != pid)
        return false;
    AccessibilityReader& reader = *m_dependencies.reader;
    const auto application = reader.application(pid, timeout);
    if (!application)
        return false;
    const auto focused = reader.focusedWindow(*application, timeout);
    if (!focused)
        return false;
    // The element's window is its ancestor just below the application.
    Element current = element;
    for (int i = 0; i <= depthLimit; ++i) {
        const auto parent = reader.parent(current, timeout);
        if (!parent || !parent->isValid())
            return false;
        if (*parent == *application)
            return current == *focused;
        current = *parent;
    }
    return false;
}

QString PointerText::collectText(const Element& element, int& budget) const
{
    return collect(element, budget).text;
}

PointerText::Collected PointerText::collect(const Element& element, int& budget) const
{
    if (budget <= 0)
        return {};
    --budget;
    const Role role = roleOf(element);
    Accessibility& accessibility = *m_dependencies.accessibility;
    if (role == Role::passwordText)
        return { {}, role };
    if (role == Role::staticText)
        return { accessibility.value(element, timeout).value_or(QString()), role };

    const auto children = m_dependencies.reader->children(element, timeout);
    const QList<Element> kids = children ? *children : QList<Element> {};
    if (role == Role::row) {
        QStringList cells;
        for (const Element& child : kids)
            if (auto cell = collect(child, budget).text; !cell.isEmpty())
                cells.append(cell);
        return { cells.join(QStringLiteral(" · ")), role };
    }

    QString text;
    // Toolkits that keep an element's text on the element itself mark each child's place in
    // it: the children's texts go there.
    const auto own = accessibility.value(element, timeout);
    if (own && !own->isEmpty()) {
        int next = 0;
        for (const QChar c : *own) {
            if (c != QChar(embeddedObject)) {
                text.append(c);
                continue;
            }
            if (next < kids.size())
                text += collect(kids.at(next++), budget).text;
        }
    } else {
        for (const Element& child : kids) {
            const Collected piece = collect(child, budget);
            if (piece.text.isEmpty())
                continue;
            if (piece.role != Role::staticText && !text.isEmpty()
                && !text.endsWith(QLatin1Char(' ')) && !piece.text.startsWith(QLatin1Char(' ')))
                text += QLatin1Char(' ');
            text += piece.text;
        }
    }
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    text.replace(spaces, QStringLiteral(" "));
    return { text, role };
}

} // namespace lumavert
