#pragma once

#include "core/dictation/LiveTranscribing.h"

#include <optional>

namespace lumavert::test {

// A live transcription that opens or fails as told and answers its finish from a script.
class FakeLiveSession final : public LiveTranscribing
{
public:
    std::optional<QString> openError;
    std::optional<TranscriptionResult> finalResult;

    int beginCalls = 0;
    QStringList vocabulary;
    bool ledgerBound = false;
    QByteArray received;
    int finishCalls = 0;
    qint64 finishFrames = -1;
    double finishDeadline = 0;
    int abortCalls = 0;

    QCoro::Task<tl::expected<void, QString>> begin(
        QStringList extraVocabulary, SendScope scope) override
    {
        ++beginCalls;
        vocabulary = extraVocabulary;
        ledgerBound = scope.isBound();
        if (openError)
            co_return tl::make_unexpected(*openError);
        co_return tl::expected<void, QString> {};
    }
    void enqueue(const QByteArray& chunk) override { received += chunk; }
    QCoro::Task<std::optional<TranscriptionResult>> finish(
        double deadlineSeconds, qint64 framesWritten) override
    {
        ++finishCalls;
        finishDeadline = deadlineSeconds;
        finishFrames = framesWritten;
        co_return finalResult;
    }
    QCoro::Task<void> abort() override
    {
        ++abortCalls;
        co_return;
    }
    void setPartialHandler(PartialHandler handler) override { m_handler = std::move(handler); }

    void partial(const QString& text)
    {
        if (m_handler)
            m_handler(text);
    }
    bool hasPartialHandler() const { return bool(m_handler); }

private:
    PartialHandler m_handler;
};

} // namespace lumavert::test
