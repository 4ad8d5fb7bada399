#pragma once

#include "base/ReplacementEngine.h"
#include "base/TranscriptionServicing.h"
#include "core/cloud/EdgeClient.h"

#include <QLocale>
#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>

namespace lumavert {

// Transcribes a recorded session through the signed-in account's voice endpoint. Keeps no state
// between requests; at most one request per session folder at a time (its encoded file has a
// fixed name there).
class EdgeTranscriptionService final : public TranscriptionServicing
{
public:
    using Vocabulary = std::function<QStringList()>;
    using Replacements = std::function<QList<ReplacementEngine::Rule>()>;

    EdgeTranscriptionService(
        QPointer<EdgeClient> client, Vocabulary vocabulary, Replacements replacements)
        : m_client(std::move(client))
        , m_vocabulary(std::move(vocabulary))
        , m_replacements(std::move(replacements))
    {
    }

    QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken cancel) override;

    // An account provider for the router: a service over `client` while it is signed in,
    // nothing otherwise. Ask it on the client's thread.
    static std::function<std::shared_ptr<TranscriptionServicing>()> provider(
        QPointer<EdgeClient> client, Vocabulary vocabulary, Replacements replacements);

    static QMap<QString, QString> formFields(const DictationContext& context,
        const QStringList& vocabulary, const QLocale& locale = QLocale());
    static TranscriptionError transcriptionError(const EdgeError& error);

    static constexpr const char* modelID = "lumavert-edge";
    static constexpr const char* flacName = "audio-edge.flac";
    static constexpr qint64 minimumBytes = 1000;
    static constexpr qint64 maximumBytes = 8'000'000;
    static constexpr int vocabularyCap = 100;
    static constexpr int selectionCap = 4000;

private:
    QPointer<EdgeClient> m_client;
    Vocabulary m_vocabulary;
    Replacements m_replacements;
};

} // namespace lumavert
