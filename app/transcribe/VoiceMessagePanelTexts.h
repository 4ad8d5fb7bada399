#pragma once

#include "app/transcribe/VoiceMessagePanelState.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert::VoiceMessagePanelTexts {

// U+2068 and U+2069: a speaker name kept from reordering what follows it.
inline constexpr char16_t firstStrongIsolate = 0x2068;
inline constexpr char16_t popDirectionalIsolate = 0x2069;

// Whether a paragraph or an instruction lays out right-to-left: its first letter (digits, spaces,
// punctuation and isolation marks skipped) is Hebrew, Arabic or their neighbours.
bool startsRightToLeft(const QString& text);

// The card's title: "2. Memo.opus", or "Voice message" for a message without a name.
QString cardTitle(const Meeting& message, std::optional<int> numbered);
// Length, then the spoken language's short name when there is one.
QString detailsLine(const Meeting& message);
// What a card says while its message is transcribed; never part counts.
QString progressText(const std::optional<ImportQueue::Stage>& stage);

struct TranscriptBlock
{
    // One labelled paragraph per segment, or all segments as one paragraph.
    bool perSpeaker = false;
    QStringList paragraphs;
    bool operator==(const TranscriptBlock&) const = default;
};
TranscriptBlock transcriptBlock(const std::vector<Meeting::Segment>& transcript);

// "Voice message", or the count and " voice messages".
QString panelTitle(int count);
// 1 plus the position of the message in the batch when the batch holds several; none for one.
std::optional<int> numberOf(const std::vector<PanelMessage>& messages, int index);

bool allReady(const std::vector<PanelMessage>& messages);
// The file's extension, lower-cased, is opus, ogg or oga.
bool isVoiceNote(const std::optional<QString>& sourceName);
bool offersTranslateAll(const VoiceMessagePanelState& state);
bool offersDefaultOpener(const VoiceMessagePanelState& state);
// The footer holds the composer, not the Copy / Reply bar.
bool showsComposer(const VoiceMessagePanelState& state);
// "Show translation" / "Hide translation" is offered once a translation is done.
bool anyTranslationDone(const VoiceMessagePanelState& state);

// The menus' languages: the suggested ones, then every offered one; each once, at most 40.
QStringList languageChoices(const QStringList& suggested, const QStringList& all);

// Each message's transcript, in panel order, an empty line between.
QString transcriptText(const VoiceMessagePanelState& state);
// As the transcript text, with a shown, done translation in place of its transcript.
QString copyText(const VoiceMessagePanelState& state);

// The composer's hint under its field.
QString replyHint(const VoiceMessagePanelState& state);

} // namespace lumavert::VoiceMessagePanelTexts
