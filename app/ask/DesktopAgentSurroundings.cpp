#include "app/ask/DesktopAgentSurroundings.h"

#include "app/context/AccessibilityWaker.h"
#include "app/context/ScreenTextReader.h"
#include "app/context/SelectionGeometry.h"
#include "app/context/SkillLibrary.h"

namespace lumavert {

DesktopAgentSurroundings::DesktopAgentSurroundings(Services services)
    : m_services(std::move(services))
    , m_window(std::make_unique<ContextHintGatherer>(ContextHintGatherer::Dependencies {}))
    , m_pointer(std::make_unique<PointerText>())
{
    if (!m_services.replyTarget)
        m_services.replyTarget = std::make_shared<ReplyTarget>();
    if (!m_services.grab)
        m_services.grab = ScreenGrab::current();
}

DesktopAgentSurroundings::~DesktopAgentSurroundings() = default;

QCoro::Task<> DesktopAgentSurroundings::settle(qint32 pid)
{
    auto settling = AccessibilityWaker::shared().settled(pid);
    co_await settling;
}

ContextHintGatherer::WindowRead DesktopAgentSurroundings::readWindow(qint32 pid)
{
    return m_window->readWindowNow(pid, true);
}

QString DesktopAgentSurroundings::readScreenText(qint32 pid)
{
    return ScreenTextReader().read(pid);
}

QCoro::Task<std::optional<PointerTarget>> DesktopAgentSurroundings::pointerTarget(double budget)
{
    auto reading = m_pointer->current(budget);
    co_return co_await reading;
}

QCoro::Task<std::optional<ScreenCapture::Capture>> DesktopAgentSurroundings::capture(
    std::optional<qint32> pid)
{
    co_return m_services.capture ? m_services.capture->capture(pid) : std::nullopt;
}

bool DesktopAgentSurroundings::screenRecordingAllowed()
{
    return m_services.grab && m_services.grab->permitted();
}

QList<QRectF> DesktopAgentSurroundings::screens()
{
    return SelectionGeometry::screens();
}

QCoro::Task<std::optional<bool>> DesktopAgentSurroundings::focusReplyBox(qint32 pid)
{
    const auto target = m_services.replyTarget;
    auto focusing = target->focusReplyBox(pid);
    co_return co_await focusing;
}

QCoro::Task<QList<Skill>> DesktopAgentSurroundings::loadSkills(std::optional<qint32> pid,
    std::optional<QString> bundleID, std::optional<QString> windowTitle, QString spoken)
{
    auto loading = SkillLibrary::loadSkills(pid, bundleID, windowTitle, spoken);
    co_return co_await loading;
}

} // namespace lumavert
