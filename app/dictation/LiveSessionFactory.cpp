#include "app/dictation/LiveSessionFactory.h"

#include "base/Log.h"
#include "core/cloud/LiveStats.h"
#include "core/cloud/LiveTranscriptionSession.h"
#include "core/cloud/PCMRing.h"
#include "core/cloud/WebSocketTransport.h"
#include "core/dictation/LiveTranscriber.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"

namespace lumavert {

LiveSessionFactory::LiveSessionFactory()
    : LiveSessionFactory(Dependencies {})
{
}

LiveSessionFactory::LiveSessionFactory(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
{
    if (!m_dependencies.apiKey)
        m_dependencies.apiKey = [] { return KeychainStore::apiKey(); };
    if (!m_dependencies.transport)
        m_dependencies.transport = [](SecretBytes key) -> std::shared_ptr<LiveTransport> {
            // Held in its own pages for the session's connection, wiped with the transport.
            return std::make_shared<WebSocketTransport>(WebSocketTransport::SecretKey(
                [held = std::make_shared<const SecretBytes>(std::move(key))] {
                    return std::optional(held->copy());
                }));
        };
    if (!m_dependencies.defaults)
        m_dependencies.defaults = UserDefaults::standard();
}

std::optional<LiveSessionFactory::Plan> LiveSessionFactory::plan() const
{
    const SettingsStore settings;
    if (!settings.liveTranscription())
        return std::nullopt;
    const LiveStats stats(m_dependencies.defaults, [this] { return m_clock.now(); });
    if (stats.shouldStopTrying()) {
        qCInfo(Log::transcription).noquote() << QStringLiteral(
            "live disabled for now after %1 consecutive failures — uploading instead")
                                                    .arg(stats.consecutiveFailures());
        return std::nullopt;
    }
    auto key = m_dependencies.apiKey();
    if (!key || key->isEmpty())
        return std::nullopt;

    Plan plan;
    plan.key = std::move(*key);
    plan.setup.model = model;
    plan.setup.smart = settings.writingMode() != WritingMode::exact;
    plan.setup.customVocabulary
        = DictionaryStore::vocabularyTerms(vocabularyBudget, m_clock.now()).mid(0, vocabularyLimit);
    return plan;
}

std::shared_ptr<LiveTranscribing> LiveSessionFactory::make() const
{
    auto chosen = plan();
    if (!chosen)
        return nullptr;
    auto session = std::make_unique<LiveTranscriptionSession>(
        m_dependencies.transport(std::move(chosen->key)), chosen->setup,
        std::make_shared<PCMRing>(bufferSeconds), m_clock);
    const auto defaults = m_dependencies.defaults;
    Clock* clock = &m_clock;
    return std::make_shared<LiveTranscriber>(
        std::move(session), [] { return DictionaryStore::replacementRules(); }, model,
        LiveStats(defaults, [clock] { return clock->now(); }));
}

} // namespace lumavert
