#include "core/foundation/FlowTrace.h"

#include "base/Log.h"

#include <cmath>
#include <ctime>

namespace lumavert {
namespace {

constexpr quint64 kKeyDownWindowNs = 1'999'999'999;

} // namespace

FlowTrace& FlowTrace::shared()
{
    static FlowTrace trace;
    return trace;
}

quint64 FlowTrace::uptimeNanoseconds()
{
    // CLOCK_MONOTONIC does not advance while the machine sleeps.
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1'000'000'000ull + quint64(now.tv_nsec);
}

void FlowTrace::notePendingKeyDown(quint64 time)
{
    std::lock_guard lock(m_lock);
    m_pendingKeyDown = time;
}

void FlowTrace::begin(const QUuid& session, quint64 time)
{
    std::lock_guard lock(m_lock);
    m_session = session;
    m_marks.clear();
    if (m_pendingKeyDown && *m_pendingKeyDown <= time
        && time - *m_pendingKeyDown <= kKeyDownWindowNs) {
        m_marks.push_back({ QStringLiteral("tapKeyDown"), *m_pendingKeyDown });
        m_keyDown = m_pendingKeyDown;
    } else {
        m_keyDown.reset();
    }
    m_marks.push_back({ QStringLiteral("begin"), time });
    m_pendingKeyDown.reset();
}

void FlowTrace::mark(const QString& name, quint64 time)
{
    std::lock_guard lock(m_lock);
    if (m_session)
        m_marks.push_back({ name, time });
}

void FlowTrace::markSession(const QString& name, const std::optional<QUuid>& session, quint64 time)
{
    std::lock_guard lock(m_lock);
    if (session && m_session && *session == *m_session)
        m_marks.push_back({ name, time });
}

QList<FlowTrace::Mark> FlowTrace::relativeMarks() const
{
    std::lock_guard lock(m_lock);
    const QString keyUp = QStringLiteral("tapKeyUp");
    size_t end = m_marks.size();
    for (size_t i = 0; i < m_marks.size(); ++i) {
        if (m_marks[i].name == QLatin1String("finalizing")) {
            end = i;
            break;
        }
    }
    // The release that led to finalizing; else any release; else the first mark.
    std::optional<quint64> reference;
    for (size_t i = end; i-- > 0;) {
        if (m_marks[i].name == keyUp) {
            reference = m_marks[i].at;
            break;
        }
    }
    if (!reference) {
        for (const Entry& entry : m_marks) {
            if (entry.name == keyUp) {
                reference = entry.at;
                break;
            }
        }
    }
    if (!reference && !m_marks.empty())
        reference = m_marks.front().at;
    const double origin = double(reference.value_or(0));

    QList<Mark> marks;
    marks.reserve(qsizetype(m_marks.size()));
    for (const Entry& entry : m_marks)
        marks.append({ entry.name, (double(entry.at) - origin) / 1e9 });
    return marks;
}

QString FlowTrace::summaryText() const
{
    QStringList items;
    for (const Mark& mark : relativeMarks()) {
        const auto ms = qint64(std::round(mark.seconds * 1000.0));
        const QString sign = mark.seconds >= 0 ? QStringLiteral("+") : QString();
        items.append(
            mark.name + QLatin1Char(' ') + sign + QString::number(ms) + QStringLiteral("ms"));
    }
    return items.join(QStringLiteral(" \u00B7 "));
}

void FlowTrace::summarize(const std::optional<QUuid>& session)
{
    {
        std::lock_guard lock(m_lock);
        if (session && (!m_session || *session != *m_session))
            return;
    }
    const QString summary = summaryText();
    {
        std::lock_guard lock(m_lock);
        m_lastSummaryText = summary;
    }
    qCInfo(Log::flow(), "%s", qUtf8Printable(summary));
}

std::optional<QUuid> FlowTrace::session() const
{
    std::lock_guard lock(m_lock);
    return m_session;
}

std::optional<quint64> FlowTrace::keyDown() const
{
    std::lock_guard lock(m_lock);
    return m_keyDown;
}

QString FlowTrace::lastSummaryText() const
{
    std::lock_guard lock(m_lock);
    return m_lastSummaryText;
}

} // namespace lumavert
