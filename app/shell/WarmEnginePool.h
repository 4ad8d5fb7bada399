#pragma once

#include "core/input/AudioCaptureEngine.h"

#include <QObject>

#include <functional>
#include <memory>

namespace lumavert {

class EventTapEngine;

// Keeps one spare capture engine with its graph already built, so the next dictation starts on a
// warm engine; hands it out and at once prepares the next one in the background. Main thread.
class WarmEnginePool final : public QObject
{
    Q_OBJECT

public:
    using Engine = std::shared_ptr<AudioCaptureEngine>;

    struct Dependencies
    {
        // Runs off the main thread; empty: an engine on the process's audio input.
        std::function<Engine()> makeEngine;
        // Empty: granted. Linux has no per-application microphone permission; a sandbox that
        // adds one answers here.
        std::function<bool()> microphoneAuthorized;
    };

    explicit WarmEnginePool(Dependencies dependencies = {}, QObject* parent = nullptr);
    ~WarmEnginePool() override;

    // Never waits: the pre-rolling engine of a held press, else the spare when there is one,
    // else a new unprepared engine.
    Engine take();
    // A press that may become a dictation: an engine's microphone opens now, so what is said
    // before the dictation begins is at its start.
    void holdPress();
    // The held press ended: unless a dictation took its engine, its microphone closes at once
    // and what it heard is forgotten.
    void releasePress();
    // Holds and releases with the presses the tap holds back.
    void followPresses(EventTapEngine& tap);
    // Once the talk key is live.
    void refill();
    // When the default input changes: the spare is dropped, never handed out.
    void rebuild();
    // The same operations under the names the dictation controller also uses.
    void prewarm() { refill(); }
    void refresh() { rebuild(); }

    bool buildingSpare() const { return m_buildingSpare; }
    bool hasSpare() const { return m_spare != nullptr; }
    bool isHoldingPress() const { return m_preroll != nullptr; }

signals:
    void spareReady();

private:
    // Prepares `reuse` when given, else a new engine.
    void buildSpare(Engine reuse = nullptr);
    Engine makeEngine() const;
    bool microphoneAuthorized() const;

    Dependencies m_dependencies;
    Engine m_spare;
    Engine m_preroll;
    bool m_buildingSpare = false;
};

} // namespace lumavert
