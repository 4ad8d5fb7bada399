#include "app/dictation/VoiceEntries.h"

#include "app/dictation/DictationController.h"
#include "app/ui/TalkKeyState.h"
#include "base/Intent.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace lumavert {

VoiceEntries::VoiceEntries(DictationController& dictation)
    : QObject(&dictation)
    , m_dictation(dictation)
{
    DictationCoordinator* coordinator = &dictation.coordinator();
    connect(coordinator, &DictationCoordinator::typedOverSelection, this,
        &VoiceEntries::offerAgentKeyTip);
    connect(coordinator, &DictationCoordinator::instructionAnswered, this,
        [this](const std::optional<QString>& text) {
            emit voiceInstructionHeard(text.value_or(QString()));
        });
}

VoiceEntries::~VoiceEntries()
{
    m_tipTask.cancel();
}

bool VoiceEntries::startVoiceInstruction()
{
    // Asked for by a press of the talk key, once the routing has heard out a pause: the press
    // holds the session, so that letting go ends it.
    return m_dictation.coordinator().beginHeld(SessionPurpose::instruction);
}

void VoiceEntries::cancelVoiceInstruction()
{
    if (m_dictation.coordinator().currentPurpose() == SessionPurpose::instruction)
        m_dictation.coordinator().handle(HotkeyIntent::cancel);
}

bool VoiceEntries::startReplyVoice(const std::optional<Workspace::RunningApplication>& target)
{
    if (!m_dictation.startHandsFree(SessionPurpose::reply))
        return false;
    // The panel is in front while the user speaks; the reply goes to the chat.
    m_dictation.coordinator().fixTarget(target ? target->bundleIdentifier : QString(),
        target ? target->localizedName : QString(),
        target ? std::optional(target->processIdentifier) : std::nullopt);
    return true;
}

void VoiceEntries::stopReplyVoice()
{
    if (m_dictation.coordinator().currentPurpose() == SessionPurpose::reply)
        m_dictation.coordinator().handle(HotkeyIntent::finalize);
}

void VoiceEntries::offerAgentKeyTip(const QString& spoken)
{
    const auto defaults = UserDefaults::standard();
    if (defaults->boolean(agentKeyTipShownKey).value_or(false))
        return;
    if (!Intent::startsLikeEditCommand(spoken))
        return;
    if (m_dictation.neighbours() && m_dictation.neighbours()->callInProgress())
        return;
    defaults->set(agentKeyTipShownKey, true);
    m_tipTask.cancel();
    m_tipTask = CancelToken();
    [](QPointer<VoiceEntries> self, Clock& clock, CancelToken token,
        HotkeyKey key) -> QCoro::Task<void> {
        const bool slept = co_await clock.sleep(agentKeyTipDelay, token);
        if (!slept || token.isCancelled() || !self)
            co_return;
        self->showAgentKeyTip(key);
    }(QPointer(this), m_dictation.clock(), m_tipTask, SettingsStore().hotkeyKey());
}

void VoiceEntries::showAgentKeyTip(HotkeyKey key)
{
    const TalkKeyWords words = TalkKeyState::shared().words(key);
    if (words.kind != TalkKeyKind::heldKey) {
        // No chord is held here: the ask toggle's own shortcut stands in for it.
        m_dictation.showNotice(QStringLiteral("To change selected text, ask Lumavert. ")
                + words.makeShortcut(QString::fromLatin1(TalkKeyWords::askCommand)),
            std::nullopt, 4);
        return;
    }
    const QString modifier
        = key == HotkeyKey::rightControl ? QStringLiteral("Shift") : QStringLiteral("Ctrl");
    m_dictation.showNotice(QStringLiteral("To change selected text, hold ") + displayName(key)
            + QStringLiteral(" + ") + modifier,
        std::nullopt, 4);
}

} // namespace lumavert
