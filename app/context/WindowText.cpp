#include "app/context/WindowText.h"

#include "base/PrivateApps.h"
#include "base/Text.h"

#include <QSet>
#include <QStringList>

#include <deque>
#include <utility>

namespace lumavert {
namespace {

bool isTextRole(const std::optional<Accessibility::Role>& role)
{
    using Role = Accessibility::Role;
    return role == Role::staticText || role == Role::textArea || role == Role::terminal
        || role == Role::textField;
}

} // namespace

WindowText::WindowText()
    : WindowText(Dependencies {})
{
}

WindowText::WindowText(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
{
    if (!m_dependencies.reader)
        m_dependencies.reader = AccessibilityReader::current();
    if (!m_dependencies.workspace)
        m_dependencies.workspace = Workspace::current();
}

QString WindowText::sideLabel(const std::optional<QRectF>& element, const QRectF& window)
{
    if (!element || window.width() <= 0 || element->width() >= 0.8 * window.width())
        return {};
    const double offset = (element->center().x() - window.center().x()) / window.width();
    if (offset < -0.12)
        return leftLabel;
    if (offset > 0.12)
        return rightLabel;
    return {};
}

QString WindowText::read(qint32 pid, int limit) const
{
    AccessibilityReader& reader = *m_dependencies.reader;
    const auto timeout = messagingTimeout;
    if (const auto running = m_dependencies.workspace->runningApplication(pid);
        running && ContextHints::isPrivateApp(running->bundleIdentifier))
        return {};
    const auto application = reader.application(pid, timeout);
    if (!application)
        return {};
    const auto window = reader.focusedWindow(*application, timeout);
    if (!window)
        return {};
    const QRectF windowFrame = reader.frame(*window, timeout).value_or(QRectF());
    const qint64 deadline = m_clock.monotonicMs() + timeLimitMs;

    QStringList entries;
    std::deque<std::pair<AccessibilityReader::Element, int>> queue { { *window, 0 } };
    int visited = 0;
    while (!queue.empty() && visited < elementLimit) {
        if (m_clock.monotonicMs() >= deadline)
            break;
        const auto [element, depth] = queue.front();
        queue.pop_front();
        ++visited;
        const auto role = reader.role(element, timeout);
        if (role == Accessibility::Role::passwordText)
            continue;
        if (isTextRole(role)) {
            auto value = reader.text(element, 0, -1, timeout);
            if (!value)
                continue;
            // Embedded objects (a link inside a paragraph) stand in AT-SPI text as U+FFFC.
            value->remove(QChar(0xFFFC));
            const QString text = value->trimmed();
            if (!text.isEmpty())
                entries.append(sideLabel(reader.frame(element, timeout), windowFrame) + text);
            continue;
        }
        if (depth > depthLimit)
            continue;
        if (const auto children = reader.children(element, timeout)) {
            for (const AccessibilityReader::Element& child : *children)
                queue.emplace_back(child, depth + 1);
        }
    }

    QStringList lines;
    for (const QString& entry : entries) {
        if (lines.isEmpty() || lines.constLast() != entry)
            lines.append(entry);
    }
    return Text::graphemeSuffix(lines.join(QLatin1Char('\n')), limit);
}

} // namespace lumavert
