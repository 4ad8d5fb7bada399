#pragma once

#include "base/TranscriptionServicing.h"
#include "core/cloud/GeminiClient.h"
#include "platform/Clock.h"

#include <QPointer>
#include <QStringList>

#include <mutex>
#include <optional>

namespace lumavert {

// Transcription on the user's own Gemini key: the recording goes up losslessly encoded, with the
// user's dictionary terms and the words read from the screen as vocabulary (dropped again when
// the model rejects them), one retry after a network error or time-out, one re-send of an empty
// answer, and the user's replacement rules applied to the text. Recordings over 540 seconds go
// up as pieces cut at quiet points, three at a time.
class GeminiTranscriptionService final : public TranscriptionServicing
{
public:
    static constexpr double longRecordingSeconds = 540;
    static constexpr int vocabularyBytes = 2048;
    static constexpr int vocabularyTermCap = 30;
    static constexpr int hintBytes = 700;
    static constexpr int retryPauseMs = 500;
    static constexpr double emptyResendFloorSeconds = 0.6;
    static constexpr int piecesInFlight = 3;

    // The one vocabulary list the model rejected and that was then dropped with success; shared
    // by every service of the process and kept in memory only.
    class Suppression
    {
    public:
        static Suppression& shared();
        bool isBlocked(const QStringList& vocabulary) const;
        void block(const QStringList& vocabulary);

    private:
        mutable std::mutex m_lock;
        // The list itself, so that only exactly this list is ever suppressed.
        std::optional<QStringList> m_blocked;
    };

    explicit GeminiTranscriptionService(GeminiClient* client, Clock& clock = Clock::system());

    QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken cancel) override;

private:
    using Text = tl::expected<QString, TranscriptionFailure>;
    struct Request;

    QStringList vocabulary() const;
    QCoro::Task<Text> sendWithFallbacks(QByteArray flac, Request request, double deadline);
    // One logical upload with its one retry after a network error or time-out.
    QCoro::Task<Text> sendWithRetry(QByteArray flac, Request request, double deadline);
    QCoro::Task<TranscriptionOutcome> transcribeLong(
        QString audioPath, double durationSeconds, Request request);
    TranscriptionResult result(const QString& text, const Request& request) const;

    QPointer<GeminiClient> m_client;
    Clock& m_clock;
};

} // namespace lumavert
