#pragma once

#include "platform/MediaSandbox.h"

#include <deque>
#include <mutex>
#include <vector>

namespace lumavert {

// A decoder that plays scripted runs and records every command it was asked to start.
class FakeMediaSandbox final : public MediaSandbox
{
public:
    struct Run
    {
        bool starts = true;
        // Each entry is one read's worth of standard output.
        std::vector<QByteArray> output {};
        // Reading fails after the output entries instead of ending.
        bool readFails = false;
        QByteArray error {};
        int exitStatus = 0;
        // The run never ends by itself: the error read passes its limit.
        bool hangs = false;
    };

    struct Started
    {
        MediaCommand command;
        MediaOutput output;
        // The input descriptor was open for reading when the run started; for an encoder, its
        // output descriptor was open for writing.
        bool inputOpen = false;
        bool encoder = false;
    };

    // Encoders start apart from the scripted runs: they take what they are sent and end with
    // this status.
    bool encoderStarts = true;
    int encoderExitStatus = 0;

    std::optional<QString> decoder = QStringLiteral("/opt/lumavert/ffmpeg");

    void enqueue(Run run);

    std::optional<QString> decoderPath() override { return decoder; }
    MediaCommand launchCommand(const QString& decoder, const QStringList& arguments) override;
    std::unique_ptr<MediaProcess> start(
        const MediaCommand& command, int input, MediaOutput output) override;

    std::unique_ptr<MediaProcess> startEncoder(const MediaCommand& command, int output) override;

    std::vector<Started> started() const;
    // Everything the encoders were sent, and how many closed their input.
    QByteArray encoded() const;
    int encodersFinished() const;
    int terminations() const;
    int waits() const;

private:
    friend class FakeMediaProcess;
    mutable std::mutex m_mutex;
    std::deque<Run> m_runs;
    std::vector<Started> m_started;
    int m_terminations = 0;
    int m_waits = 0;
    QByteArray m_encoded;
    int m_encodersFinished = 0;
};

} // namespace lumavert
