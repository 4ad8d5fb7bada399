#pragma once

#include <QObject>
#include <QString>

#include <array>

class QSoundEffect;

namespace lumavert {

// The short sound cues of a dictation, made by scripts/make-earcons and built into the program.
// Main thread.
class EarconPlayer final : public QObject
{
    Q_OBJECT

public:
    enum class Earcon { start, stop, lock, success, cancel, error, celebration, ready };
    static constexpr std::array<Earcon, 8> allEarcons { Earcon::start, Earcon::stop, Earcon::lock,
        Earcon::success, Earcon::cancel, Earcon::error, Earcon::celebration, Earcon::ready };

    // Starts loading every sound; Qt decodes them off the main thread.
    explicit EarconPlayer(QObject* parent = nullptr);

    // From its beginning, when sounds are on in the settings and the sound has loaded.
    void play(Earcon earcon);

    // The resource each cue plays.
    static QString resource(Earcon earcon);

private:
    std::array<QSoundEffect*, allEarcons.size()> m_effects {};
};

} // namespace lumavert
