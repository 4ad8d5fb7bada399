#pragma once

#include "platform/AudioOutputs.h"
#include "platform/linux/PulseConnection.h"

namespace lumavert {

// The sound server's sinks as output devices. Identifiers are sink indexes plus one, so that 0
// keeps meaning "no device"; the unique identifier is the sink's name. The route is the active
// port: headphones, headsets and earpieces read as headphones, HDMI and DisplayPort ports give
// the HDMI transport. Every sink has a settable mute.
class PulseAudioOutputs final : public AudioOutputs
{
public:
    explicit PulseAudioOutputs(
        std::shared_ptr<PulseConnection> connection = PulseConnection::shared());

    std::optional<std::vector<Device>> devices() override;
    std::optional<Device> device(quint32 id) override;
    std::optional<quint32> defaultOutputDevice() override;
    bool hasSettableMute(quint32 id) override;
    std::optional<bool> mute(quint32 id) override;
    bool setMute(quint32 id, bool muted) override;
    std::optional<float> volume(quint32 id) override;
    bool setVolume(quint32 id, float volume) override;

    static Device deviceFrom(const pa_sink_info& info);

private:
    struct Sink;
    std::optional<Sink> sink(quint32 id);
    // The sinks `request` answers with; none when the server did not answer.
    template<typename Request> std::optional<std::vector<Sink>> sinks(Request request);

    std::shared_ptr<PulseConnection> m_connection;
};

} // namespace lumavert
