#pragma once

#include "platform/CuePlayer.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

namespace lumavert {

// The short sound cues of a dictation, made by scripts/make-earcons and built into the program,
// played through the process's cue player. Main thread.
class EarconPlayer final : public QObject
{
    Q_OBJECT

public:
    enum class Earcon { start, stop, lock, success, cancel, error, celebration, ready };
    static constexpr std::array<Earcon, 8> allEarcons { Earcon::start, Earcon::stop, Earcon::lock,
        Earcon::success, Earcon::cancel, Earcon::error, Earcon::celebration, Earcon::ready };

    // Reads every sound; no player: the installed one.
    explicit EarconPlayer(QObject* parent = nullptr, std::shared_ptr<CuePlayer> player = {});

    // From its beginning, when sounds are on in the settings.
    void play(Earcon earcon);

    // The resource each cue plays.
    static QString resource(Earcon earcon);
    // A 16-bit PCM WAV resource as a sound; nothing when it is not one.
    static std::shared_ptr<const CuePlayer::Sound> load(const QString& resource);

private:
    std::shared_ptr<CuePlayer> m_player;
    std::array<std::shared_ptr<const CuePlayer::Sound>, allEarcons.size()> m_sounds {};
};

} // namespace lumavert
