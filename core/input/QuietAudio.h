#pragma once

#include "platform/AudioOutputs.h"
#include "platform/ProcessAudio.h"

#include <QJsonObject>
#include <QString>

#include <tl/expected.hpp>

#include <optional>
#include <variant>
#include <vector>

namespace lumavert {

// Silencing the default output while the user speaks, and putting it back. Stateless; the
// caller keeps what silenceOutput() returns and hands it to restoreOutput().
namespace QuietAudio {

// What undoes a silencing. Coded as {"volume":{"_0":v}} or {"unmuted":{}}.
struct OutputState
{
    struct Volume
    {
        float value = 0;
        bool operator==(const Volume&) const = default;
    };
    struct Unmuted
    {
        bool operator==(const Unmuted&) const = default;
    };

    std::variant<Volume, Unmuted> value;

    static OutputState volume(float previous) { return OutputState { Volume { previous } }; }
    static OutputState unmuted() { return OutputState { Unmuted {} }; }

    QJsonObject toJson() const;
    // The error text says why the object is not a state.
    static tl::expected<OutputState, QString> fromJson(const QJsonObject& object);

    bool operator==(const OutputState&) const = default;
};

std::vector<AudioProcessSnapshot> processes(ProcessAudio& audio);
std::optional<quint32> defaultOutput(AudioOutputs& outputs);
std::optional<QString> uid(AudioOutputs& outputs, quint32 device);
std::optional<quint32> device(AudioOutputs& outputs, const QString& uid);
bool outputIsSpeakers(AudioOutputs& outputs, quint32 device);
std::optional<float> volume(AudioOutputs& outputs, quint32 device);
// What silenceOutput would return, read without changing anything: the record to keep before
// the device changes.
std::optional<OutputState> silencing(AudioOutputs& outputs, quint32 device);
// Mutes the device, or sets its volume to zero when it cannot be muted; nothing when nothing
// was changed.
std::optional<OutputState> silenceOutput(AudioOutputs& outputs, quint32 device);
// Undoes a silencing unless the user has changed the device since.
void restoreOutput(AudioOutputs& outputs, quint32 device, const OutputState& state);

} // namespace QuietAudio
} // namespace lumavert
