#pragma once

#include "app/ask/AgentSurroundings.h"
#include "app/ask/ReplyTarget.h"
#include "app/ask/ScreenCapture.h"
#include "app/context/ContextHintGatherer.h"
#include "app/context/PointerText.h"
#include "platform/ScreenGrab.h"

#include <memory>

namespace lumavert {

// The agent's surroundings over the installed backends: the window read of the dictation's
// hints, the pointer reader, the masked screen grab and the chat window's reply box.
class DesktopAgentSurroundings final : public AgentSurroundings
{
public:
    struct Services
    {
        // Null: one over the installed backends.
        std::shared_ptr<ReplyTarget> replyTarget;
        std::shared_ptr<ScreenGrab> grab;
        std::shared_ptr<ScreenCapture> capture;
    };

    explicit DesktopAgentSurroundings(Services services);
    ~DesktopAgentSurroundings() override;

    QCoro::Task<> settle(qint32 pid) override;
    ContextHintGatherer::WindowRead readWindow(qint32 pid) override;
    QString readScreenText(qint32 pid) override;
    QCoro::Task<std::optional<PointerTarget>> pointerTarget(double budget) override;
    QCoro::Task<std::optional<ScreenCapture::Capture>> capture(std::optional<qint32> pid) override;
    bool screenRecordingAllowed() override;
    QList<QRectF> screens() override;
    QCoro::Task<std::optional<bool>> focusReplyBox(qint32 pid) override;
    QCoro::Task<QList<Skill>> loadSkills(std::optional<qint32> pid, std::optional<QString> bundleID,
        std::optional<QString> windowTitle, QString spoken) override;

private:
    Services m_services;
    std::unique_ptr<ContextHintGatherer> m_window;
    std::unique_ptr<PointerText> m_pointer;
};

} // namespace lumavert
