#pragma once

#include "app/meetings/TourParts.h"
#include "platform/AudioPlayer.h"

#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// The tour's narration and the demo colleague's voice from WAV files in a folder, each on a
// player of its own.
class TourClips final : public TourSounds
{
public:
    // `folder`: none looks for "lumavert/Tour" among the data folders, then "Tour" beside the
    // program.
    TourClips(std::shared_ptr<AudioPlayer> narrator, std::shared_ptr<AudioPlayer> colleague,
        std::optional<QString> folder = std::nullopt);

    static QString narrationName(TourScript::Language language, int index);
    // 16-bit PCM WAV only; none for anything else.
    static std::shared_ptr<const AudioPlayer::Sound> readWav(const QString& path);
    // The average power of the 50 ms from `seconds`, in decibels of full scale.
    static float powerAt(const AudioPlayer::Sound& sound, double seconds);

    bool playNarration(TourScript::Language language, int index) override;
    bool narrating() const override;
    void stopNarration() override;
    bool startColleague(const TourScript& script) override;
    bool colleaguePlaying() const override;
    double colleagueTime() const override;
    float colleaguePower() const override;
    void fadeColleague(float volume, double seconds) override;
    void stopColleague() override;

private:
    std::optional<QString> locate(const QString& name) const;

    std::shared_ptr<AudioPlayer> m_narrator;
    std::shared_ptr<AudioPlayer> m_colleague;
    std::optional<QString> m_folder;
    std::shared_ptr<const AudioPlayer::Sound> m_call;
    bool m_narrating = false;
    bool m_calling = false;
};

} // namespace lumavert
