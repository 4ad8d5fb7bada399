#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// The wire format of a live translation socket: the setup, the audio messages and the reading of
// what the translation model sends back.
namespace LiveTranslateProtocol {

inline constexpr const char* model = "gemini-3.5-live-translate-preview";

struct Event
{
    enum class Case { heard, translated, audio, resumable, failed, setupComplete, goAway };

    Case kind = Case::setupComplete;
    // The transcription of `heard` and `translated`, the handle of `resumable`, the message of
    // `failed`.
    QString text;
    // The language code of `heard` and `translated`, when the server names it.
    std::optional<QString> language;
    // The translated speech of `audio`.
    QByteArray audio;

    static Event heard(const QString& text, const std::optional<QString>& language = {})
    {
        return { Case::heard, text, language, {} };
    }
    static Event translated(const QString& text, const std::optional<QString>& language = {})
    {
        return { Case::translated, text, language, {} };
    }
    static Event audioPiece(const QByteArray& bytes) { return { Case::audio, {}, {}, bytes }; }
    static Event resumable(const QString& handle) { return { Case::resumable, handle, {}, {} }; }
    static Event failed(const QString& message) { return { Case::failed, message, {}, {} }; }
    static Event setupComplete() { return { Case::setupComplete, {}, {}, {} }; }
    static Event goAway() { return { Case::goAway, {}, {}, {} }; }

    bool operator==(const Event&) const = default;
};

QByteArray setupFrame(const QString& target, const std::optional<QString>& handle = {});
// The same audio message as live transcription's.
QByteArray audioFrame(const QByteArray& pcm);
// Never fails: anything unreadable is a message without news.
std::vector<Event> decode(const QByteArray& message);

} // namespace LiveTranslateProtocol
} // namespace lumavert
