#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// Why a transcription failed. Cases without a payload carry empty texts, so equality compares
// the case and its payload alike.
class TranscriptionError
{
public:
    enum class Case {
        network,
        badRequest,
        modelUnavailable,
        offline,
        auth,
        rateLimitedDaily,
        rateLimitedTransient,
        timeout,
        emptyTranscript,
        safetyBlocked,
        implausible,
        signedOut,
    };

    explicit TranscriptionError(Case kind)
        : m_case(kind)
    {
    }

    static TranscriptionError network(const QString& message);
    static TranscriptionError badRequest(const QString& message);
    static TranscriptionError modelUnavailable(
        const QString& model, const std::optional<QString>& detail = {});
    static TranscriptionError offline() { return TranscriptionError(Case::offline); }
    static TranscriptionError auth() { return TranscriptionError(Case::auth); }
    static TranscriptionError rateLimitedDaily()
    {
        return TranscriptionError(Case::rateLimitedDaily);
    }
    static TranscriptionError rateLimitedTransient()
    {
        return TranscriptionError(Case::rateLimitedTransient);
    }
    static TranscriptionError timeout() { return TranscriptionError(Case::timeout); }
    static TranscriptionError emptyTranscript()
    {
        return TranscriptionError(Case::emptyTranscript);
    }
    static TranscriptionError safetyBlocked() { return TranscriptionError(Case::safetyBlocked); }
    static TranscriptionError implausible() { return TranscriptionError(Case::implausible); }
    static TranscriptionError signedOut() { return TranscriptionError(Case::signedOut); }

    Case kind() const { return m_case; }
    // The text of `network` and `badRequest`.
    const QString& message() const { return m_message; }
    // The model of `modelUnavailable`, and its optional detail.
    const QString& model() const { return m_model; }
    const std::optional<QString>& detail() const { return m_detail; }

    // The bare case name ("signedOut"), as log lines and retry codes show it.
    QString caseName() const { return caseName(m_case); }
    static QString caseName(Case kind);
    static std::optional<Case> caseFromName(const QString& name);

    bool operator==(const TranscriptionError&) const = default;

private:
    Case m_case;
    QString m_message;
    QString m_model;
    std::optional<QString> m_detail;
};

} // namespace lumavert
