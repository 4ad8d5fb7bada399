#include "app/transcribe/VoiceReply.h"

#include "app/dictation/PreviousApp.h"
#include "base/Log.h"
#include "core/input/InsertionCoordinator.h"

#include <QUuid>

#include <algorithm>
#include <chrono>

namespace lumavert {

std::optional<VoiceReplyTarget> VoiceReplyTarget::from(
    const PreviousApp& previous, Workspace& workspace)
{
    const auto app = previous.current();
    if (!app || PreviousApp::isFileManager(app->bundleIdentifier))
        return std::nullopt;
    VoiceReplyTarget target { *app, 0 };
    // The top-most of its windows: the one the user was typing in.
    if (const auto windows = workspace.clientWindows())
        for (auto it = windows->rbegin(); it != windows->rend(); ++it)
            if (it->processIdentifier == app->processIdentifier && it->window != 0) {
                target.window = it->window;
                break;
            }
    return target;
}

WorkspaceReplyDesktop::WorkspaceReplyDesktop(
    std::shared_ptr<Workspace> workspace, InsertionCoordinator* insertion)
    : m_workspace(std::move(workspace))
    , m_insertion(insertion)
{
}

bool WorkspaceReplyDesktop::isRunning(const VoiceReplyTarget& target)
{
    return m_workspace->runningApplication(target.app.processIdentifier).has_value();
}

bool WorkspaceReplyDesktop::isFrontmost(const VoiceReplyTarget& target)
{
    const auto front = m_workspace->frontmostApplication();
    return front && front->processIdentifier == target.app.processIdentifier;
}

void WorkspaceReplyDesktop::activate(const VoiceReplyTarget& target)
{
    m_workspace->activate(target.app.processIdentifier);
}

QCoro::Task<InsertionOutcome> WorkspaceReplyDesktop::insert(QString text, DictationContext context)
{
    if (!m_insertion) {
        copy(text);
        co_return InsertionOutcome::fellBackToClipboard;
    }
    co_return co_await m_insertion->insert(std::move(text), std::move(context));
}

void WorkspaceReplyDesktop::copy(const QString& text)
{
    if (m_insertion)
        m_insertion->paster().copyOnly(text);
}

QString VoiceReplyTargets::keep(const VoiceReplyTarget& target)
{
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_targets.emplace_back(key, target);
    if (m_targets.size() > kept)
        m_targets.erase(m_targets.begin());
    return key;
}

std::optional<VoiceReplyTarget> VoiceReplyTargets::take(const QString& key)
{
    const auto found = std::find_if(
        m_targets.begin(), m_targets.end(), [&](const auto& entry) { return entry.first == key; });
    if (found == m_targets.end())
        return std::nullopt;
    const VoiceReplyTarget target = found->second;
    m_targets.erase(found);
    return target;
}

VoiceReply::VoiceReply(std::shared_ptr<VoiceReplyDesktop> desktop, Clock& clock)
    : m_desktop(std::move(desktop))
    , m_clock(clock)
{
}

QString VoiceReply::pastedText(const QString& appName)
{
    return QStringLiteral("Pasted into ")
        + (appName.trimmed().isEmpty() ? QStringLiteral("the app") : appName);
}

DictationContext VoiceReply::contextFor(const VoiceReplyTarget& target)
{
    DictationContext context;
    context.targetAppBundleID = target.app.bundleIdentifier;
    context.targetAppName = target.app.localizedName;
    context.targetPID = target.app.processIdentifier;
    context.exactText = true;
    return context;
}

VoiceReply::Outcome VoiceReply::copyOnly(const QString& text)
{
    m_desktop->copy(text);
    return { copiedText, false };
}

QCoro::Task<VoiceReply::Outcome> VoiceReply::deliver(QString text, VoiceReplyTarget target)
{
    // Held by value: the owner may go while the desktop is waited for.
    const std::shared_ptr<VoiceReplyDesktop> desktop = m_desktop;
    const std::shared_ptr<bool> delivering = m_delivering;
    Clock& clock = m_clock;
    *delivering = true;

    if (!desktop->isFrontmost(target)) {
        desktop->activate(target);
        for (int check = 0; check < frontChecks; ++check) {
            co_await clock.sleep(std::chrono::milliseconds(frontCheckMs));
            if (desktop->isFrontmost(target))
                break;
        }
    }
    co_await clock.sleep(std::chrono::milliseconds(settleMs));

    Outcome outcome;
    if (desktop->isRunning(target) && desktop->isFrontmost(target)) {
        const InsertionOutcome inserted = co_await desktop->insert(text, contextFor(target));
        switch (inserted) {
        case InsertionOutcome::inserted:
            outcome.notice = pastedText(target.app.localizedName);
            break;
        case InsertionOutcome::frontmostChanged:
        case InsertionOutcome::fellBackToClipboard:
            outcome.notice = pressPasteText;
            break;
        case InsertionOutcome::blockedSecureField:
            desktop->copy(text);
            outcome.notice = copiedText;
            break;
        }
    } else {
        qCInfo(Log::session) << "voice reply: the chat never came to the front — copied";
        desktop->copy(text);
        outcome = { copiedText, true };
    }
    *delivering = false;
    co_return outcome;
}

} // namespace lumavert
