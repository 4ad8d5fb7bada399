#pragma once

#include "base/TranscriptionServicing.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumavert {

// A transcript recognised on this computer when the cloud could not be reached.
struct OnDeviceTranscript
{
    QString text;
    // The on-device engine's name.
    QString engine;
    bool operator==(const OnDeviceTranscript&) const = default;
};

// The decisions around typing offline with on-device recognition. Pure functions.
namespace OfflineFallback {

// True for `offline`, and for `network` whose text is exactly the Qt error number of a host that
// could not be found or reached, an unreachable network or a failed secure connection.
bool isOffline(const TranscriptionFailure& failure);
bool isOffline(const TranscriptionError& error);
inline bool triggers(const TranscriptionFailure& failure)
{
    return isOffline(failure);
}

// Letters that Persian writes and Arabic does not.
bool hasPersianLetter(const QString& text);

// The dominant language of one text, or none; stands in for the language recogniser.
using Recognizer = std::function<std::optional<QString>(const QString& text)>;

// The language that holds at least 70 % of the words of `texts`, or none. An Arabic-script text
// with a Persian letter counts as "fa"; texts the recogniser cannot place do not count.
std::optional<QString> dominantLanguage(const QStringList& texts, const Recognizer& recognize);

} // namespace OfflineFallback
} // namespace lumavert
