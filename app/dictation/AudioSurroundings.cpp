#include "app/dictation/AudioSurroundings.h"

#include "app/dictation/DictationController.h"
#include "app/dictation/MicSwitcher.h"
#include "app/dictation/MusicQuieter.h"
#include "core/input/AudioInputDevices.h"

#include <QPointer>

#include <mutex>

namespace lumavert {
namespace {

// Each capture first puts the default input on the microphone the user prefers, and a
// microphone found silent is switched away from.
class SwitchingCapture final : public DictationCapture
{
public:
    SwitchingCapture(std::shared_ptr<DictationCapture> inner, MicSwitcher& switcher)
        : m_inner(std::move(inner))
        , m_switcher(&switcher)
    {
    }
    std::shared_ptr<AudioCapturing> makeEngine() override { return m_inner->makeEngine(); }
    std::optional<QString> beforeCapture() override
    {
        return m_switcher ? m_switcher->prepareCapture() : m_inner->beforeCapture();
    }
    std::optional<QString> silentMic(quint32 device) override
    {
        return m_switcher ? m_switcher->micWasSilent(device) : m_inner->silentMic(device);
    }

private:
    std::shared_ptr<DictationCapture> m_inner;
    QPointer<MicSwitcher> m_switcher;
};

} // namespace

std::shared_ptr<DictationCapture> AudioSurroundings::switching(
    std::shared_ptr<DictationCapture> capture, MicSwitcher& switcher)
{
    return std::make_shared<SwitchingCapture>(std::move(capture), switcher);
}

AudioSurroundings::AudioSurroundings(
    DictationController& dictation, MicSwitcher& switcher, MusicQuieter& quieter)
    : QObject(&dictation)
    , m_dictation(dictation)
    , m_switcher(switcher)
    , m_quieter(quieter)
{
    connect(&dictation, &DictationController::started, this, &AudioSurroundings::start);
    DictationCoordinator* coordinator = &dictation.coordinator();
    connect(
        coordinator, &DictationCoordinator::stateChanged, this, &AudioSurroundings::stateChanged);
    connect(coordinator, &DictationCoordinator::audioFlowingChanged, this, [this, coordinator] {
        if (coordinator->audioFlowing()
            && coordinator->state().kind() == DictationState::Kind::recording)
            m_quieter.begin();
    });
}

AudioSurroundings::~AudioSurroundings()
{
    // Quitting must not leave the user's sound silenced until the next start.
    m_quieter.end();
    m_quieter.waitForDone();
}

void AudioSurroundings::start()
{
    QPointer<AudioSurroundings> self(this);
    m_switcher.isRecording = [self] {
        if (!self)
            return false;
        const auto kind = self->m_dictation.coordinator().state().kind();
        return kind == DictationState::Kind::recording || kind == DictationState::Kind::warming;
    };
    m_switcher.meetingRecording = [self] { return self && self->m_dictation.meetingRecording(); };
    m_switcher.start();
    m_quieter.recoverUnfinished();
    static std::once_flag monitoring;
    std::call_once(monitoring, [] { AudioInputDevices::startMonitoringDefaultChanges(); });
}

void AudioSurroundings::stateChanged()
{
    const DictationCoordinator& coordinator = m_dictation.coordinator();
    const DictationState state = coordinator.state();
    if (state == m_previousState)
        return;
    const DictationState previous = std::exchange(m_previousState, state);
    using Kind = DictationState::Kind;
    if (state.kind() != Kind::warming && state.kind() != Kind::recording) {
        // A microphone change held back while the user spoke is made now.
        if (m_switcher.pendingApply())
            m_switcher.reconsider();
        m_quieter.end();
    }
    // Audio may already flow from the warm-up.
    if (state.kind() == Kind::recording && previous.kind() != Kind::recording
        && coordinator.audioFlowing())
        m_quieter.begin();
}

} // namespace lumavert
