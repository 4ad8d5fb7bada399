#include "app/ask/DesktopAgentSurroundings.h"

#include "app/context/AccessibilityWaker.h"
#include "app/context/ScreenTextReader.h"
#include "app/context/SelectionGeometry.h"
#include "app/context/SkillLibrary.h"
#include "core/agent/ReplyBox.h"

#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace lumavert {
namespace {

constexpr Accessibility::Timeout focusTimeout { 50 };

} // namespace

DesktopAgentSurroundings::DesktopAgentSurroundings(Services services)
    : m_services(std::move(services))
    , m_window(std::make_unique<ContextHintGatherer>(ContextHintGatherer::Dependencies {}))
    , m_pointer(std::make_unique<PointerText>())
{
    if (!m_services.accessibility)
        m_services.accessibility = Accessibility::current();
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
    // The focus already in a field a message is written in is the reply box; moving it there
    // from elsewhere is not done, so such a request is shown instead of typed.
    const auto accessibility = m_services.accessibility;
    QFuture<std::optional<bool>> looking = QtConcurrent::run([accessibility, pid] {
        const auto focused = accessibility->focusedElement(focusTimeout);
        if (!focused || accessibility->processID(*focused, focusTimeout) != pid)
            return std::optional<bool>();
        const auto role = accessibility->role(*focused, focusTimeout);
        if (!role || !ReplyBox::isFieldRole(*role))
            return std::optional<bool>();
        if (accessibility->isEditable(*focused, focusTimeout) == false)
            return std::optional<bool>();
        return std::optional<bool>(false);
    });
    co_return co_await looking;
}

QCoro::Task<QList<Skill>> DesktopAgentSurroundings::loadSkills(std::optional<qint32> pid,
    std::optional<QString> bundleID, std::optional<QString> windowTitle, QString spoken)
{
    auto loading = SkillLibrary::loadSkills(pid, bundleID, windowTitle, spoken);
    co_return co_await loading;
}

} // namespace lumavert
