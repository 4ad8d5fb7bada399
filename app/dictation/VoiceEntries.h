#pragma once

#include "base/CancelToken.h"
#include "core/foundation/HotkeyKey.h"
#include "platform/Workspace.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace lumavert {

class DictationController;

// The companion windows' voice entries over the controller's dictation: the writing tools'
// spoken instruction and the voice-message reply. And, once ever, after text typed over a
// selection that reads like an edit request, the tip that the talk key with a modifier edits
// the selection.
// Main thread; ends with its controller.
class VoiceEntries final : public QObject
{
    Q_OBJECT

public:
    static inline const QString agentKeyTipShownKey = QStringLiteral("agentKeyTipShown");
    static constexpr std::chrono::milliseconds agentKeyTipDelay { 1200 };

    explicit VoiceEntries(DictationController& dictation);
    ~VoiceEntries() override;

    bool startVoiceInstruction();
    void cancelVoiceInstruction();
    // `target`: the application the reply is for, recorded as the session's; none when unknown.
    bool startReplyVoice(const std::optional<Workspace::RunningApplication>& target);
    void stopReplyVoice();

    void offerAgentKeyTip(const QString& spoken);
    void showAgentKeyTip(HotkeyKey key);

signals:
    // The transcript of a spoken writing-tools instruction; empty when nothing was heard.
    void voiceInstructionHeard(const QString& transcript);

private:
    DictationController& m_dictation;
    CancelToken m_tipTask;
};

} // namespace lumavert
