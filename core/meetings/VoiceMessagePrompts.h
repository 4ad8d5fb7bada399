#pragma once

#include <QString>
#include <QStringList>

namespace lumavert {

// The model prompts for received messages (translate, summarise, reply) and the cleaning of the
// answer. The messages always come last, in tagged blocks they cannot close.
namespace VoiceMessagePrompts {

QString translate(const QString& text, const QString& language);
QString summarize(const QStringList& messages, const QString& language);
// `kind` "voice" for a voice message; any other kind of received message otherwise.
QString reply(const QStringList& messages, const QString& instruction, const QString& language,
    const QString& kind);
// Without fences, a leading "Translation:"/"Summary:"/"Reply:" and one pair of enclosing quotes.
QString parseReply(const QString& answer);
QString messageBlock(const QStringList& messages);

} // namespace VoiceMessagePrompts
} // namespace lumavert
