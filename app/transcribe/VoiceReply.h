#pragma once

#include "base/DictationContext.h"
#include "base/InsertionOutcome.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

class InsertionCoordinator;
class PreviousApp;

// The application a voice-message reply goes back into, as it was when the notes were opened.
// The window is kept beside the process: a sandboxed application's window names its sandbox's
// process, so the pair is what the desktop shows.
struct VoiceReplyTarget
{
    Workspace::RunningApplication app;
    // 0 when the desktop did not tell.
    quint64 window = 0;
    bool operator==(const VoiceReplyTarget&) const = default;

    // The application the user came from, never a file manager (the notes are opened from
    // one, the answer goes into the chat); none before one qualified.
    static std::optional<VoiceReplyTarget> from(const PreviousApp& previous, Workspace& workspace);
};

// Reply targets taken when files are opened, kept under a key the import carries until its
// voice messages are shown: by then the user may be in another application. Only the newest
// few are kept (a batch without voice messages never asks for its own back).
class VoiceReplyTargets
{
public:
    static constexpr size_t kept = 8;

    // The key of `target`.
    QString keep(const VoiceReplyTarget& target);
    // The target kept under `key`, forgotten once taken; none for an unknown key.
    std::optional<VoiceReplyTarget> take(const QString& key);

private:
    std::vector<std::pair<QString, VoiceReplyTarget>> m_targets;
};

// What the delivery of a reply needs of the desktop. Main thread.
class VoiceReplyDesktop
{
public:
    virtual ~VoiceReplyDesktop() = default;
    virtual bool isRunning(const VoiceReplyTarget& target) = 0;
    // The active window is the target's.
    virtual bool isFrontmost(const VoiceReplyTarget& target) = 0;
    virtual void activate(const VoiceReplyTarget& target) = 0;
    // A paste through the clipboard that gives the user's clipboard back; never a Return.
    virtual QCoro::Task<InsertionOutcome> insert(QString text, DictationContext context) = 0;
    // The text alone on the clipboard, as plain text.
    virtual void copy(const QString& text) = 0;
};

// The reply's desktop as the application has it: the workspace's applications and the
// insertion service; without the service a reply is only copied.
class WorkspaceReplyDesktop final : public VoiceReplyDesktop
{
public:
    WorkspaceReplyDesktop(std::shared_ptr<Workspace> workspace, InsertionCoordinator* insertion);

    bool isRunning(const VoiceReplyTarget& target) override;
    bool isFrontmost(const VoiceReplyTarget& target) override;
    void activate(const VoiceReplyTarget& target) override;
    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext context) override;
    void copy(const QString& text) override;

private:
    std::shared_ptr<Workspace> m_workspace;
    InsertionCoordinator* m_insertion;
};

// Pastes a finished reply into its target: brings the target to the front if it is not,
// looks every 20 ms (25 looks at most) until it is, waits 150 ms, then pastes; anything else
// leaves the text on the clipboard. One delivery at a time.
class VoiceReply
{
public:
    static constexpr int frontChecks = 25;
    static constexpr int frontCheckMs = 20;
    static constexpr int settleMs = 150;

    static inline const QString copiedText = QStringLiteral("Copied");
    static inline const QString pressPasteText = QStringLiteral("Copied — press Ctrl+V to paste");

    struct Outcome
    {
        QString notice;
        // The target could not take the text: the panel comes back.
        bool showPanelAgain = false;
        bool operator==(const Outcome&) const = default;
    };

    VoiceReply(std::shared_ptr<VoiceReplyDesktop> desktop, Clock& clock);

    bool isDelivering() const { return *m_delivering; }
    // The target must be running; the caller has already hidden the panel.
    QCoro::Task<Outcome> deliver(QString text, VoiceReplyTarget target);
    // No usable target: the clipboard.
    Outcome copyOnly(const QString& text);

    static QString pastedText(const QString& appName);
    static DictationContext contextFor(const VoiceReplyTarget& target);

    VoiceReplyDesktop& desktop() { return *m_desktop; }

private:
    std::shared_ptr<VoiceReplyDesktop> m_desktop;
    Clock& m_clock;
    std::shared_ptr<bool> m_delivering = std::make_shared<bool>(false);
};

} // namespace lumavert
