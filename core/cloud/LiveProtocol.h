#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace lumavert {

// What a live transcription asks the server for.
struct LiveSetup
{
    // Without the "models/" prefix.
    QString model;
    bool smart = false;
    QStringList customVocabulary;

    bool operator==(const LiveSetup&) const = default;
};

// One piece of news read from a live server message.
struct LiveEvent
{
    enum class Case { partial, final, failed, setupComplete, goAway, turnComplete };

    Case kind = Case::setupComplete;
    // The text of `partial` and `final`, the message of `failed`; empty otherwise.
    QString text;

    static LiveEvent partial(const QString& text) { return { Case::partial, text }; }
    static LiveEvent final(const QString& text) { return { Case::final, text }; }
    static LiveEvent failed(const QString& message) { return { Case::failed, message }; }
    static LiveEvent setupComplete() { return { Case::setupComplete, {} }; }
    static LiveEvent goAway() { return { Case::goAway, {} }; }
    static LiveEvent turnComplete() { return { Case::turnComplete, {} }; }

    bool operator==(const LiveEvent&) const = default;
};

// The wire format of the live transcription socket: every message is one compact JSON object.
namespace LiveProtocol {

inline constexpr const char* audioMIME = "audio/pcm;rate=16000";

QByteArray setupFrame(const LiveSetup& setup);
QByteArray activityStartFrame();
QByteArray activityEndFrame();
// `key` is "activityStart" or "activityEnd".
QByteArray activityMessage(const QString& key);
QByteArray audioFrame(const QByteArray& pcm);

// Never fails: anything unreadable is a message without news.
std::vector<LiveEvent> decodeAll(const QByteArray& message);
std::optional<LiveEvent> decode(const QByteArray& message);

} // namespace LiveProtocol
} // namespace lumavert
