#pragma once

#include "core/input/AudioCaptureEngine.h"

#include <QObject>

#include <functional>
#include <memory>

namespace lumavert {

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

    // Never waits: the spare when there is one, else a new unprepared engine.
    Engine take();
    // Once the talk key is live.
    void refill();
    // When the default input changes: the spare is dropped, never handed out.
    void rebuild();
    // The same operations under the names the dictation controller also uses.
    void prewarm() { refill(); }
    void refresh() { rebuild(); }

    bool buildingSpare() const { return m_buildingSpare; }
    bool hasSpare() const { return m_spare != nullptr; }

signals:
    void spareReady();

private:
    void buildSpare();
    Engine makeEngine() const;

    Dependencies m_dependencies;
    Engine m_spare;
    bool m_buildingSpare = false;
};

} // namespace lumavert
