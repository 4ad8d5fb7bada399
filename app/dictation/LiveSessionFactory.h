#pragma once

#include "base/SecretBytes.h"
#include "core/cloud/LiveProtocol.h"
#include "core/cloud/LiveTransport.h"
#include "core/dictation/LiveTranscribing.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Decides, for each dictation, whether its speech streams to the live model while the user talks,
// and builds that session. Building opens nothing; no session means the recording is uploaded.
// Main thread.
class LiveSessionFactory
{
public:
    struct Dependencies
    {
        // Empty: the keyring.
        std::function<std::optional<SecretBytes>()> apiKey;
        // Empty: a web socket to the configured live endpoint, sending `key`.
        std::function<std::shared_ptr<LiveTransport>(SecretBytes key)> transport;
        // Empty: the standard defaults, where the live statistics are kept.
        std::shared_ptr<UserDefaults> defaults;
        Clock* clock = nullptr;
    };

    static inline const QString model = QStringLiteral("gemini-3.5-transcribe-live");
    static constexpr int vocabularyBudget = 2048;
    static constexpr int vocabularyLimit = 30;
    static constexpr double bufferSeconds = 8;

    // What a session for this dictation would be built with.
    struct Plan
    {
        LiveSetup setup;
        SecretBytes key;
    };

    LiveSessionFactory();
    explicit LiveSessionFactory(Dependencies dependencies);

    // None when live is off, falling back after repeated failures, or there is no key.
    std::optional<Plan> plan() const;
    std::shared_ptr<LiveTranscribing> make() const;

private:
    Dependencies m_dependencies;
    Clock& m_clock;
};

} // namespace lumavert
