#include "app/transcribe/VoiceMessagePanelTexts.h"

#include "app/ask/AskPanelModel.h"
#include "base/TranslateLanguages.h"
#include "core/meetings/LanguageTags.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace lumavert::VoiceMessagePanelTexts {

namespace {

bool isDone(const VoiceMessagePanelState& state, const QUuid& id)
{
    const auto found = state.translations.constFind(id);
    return found != state.translations.constEnd() && found->state == PanelWork::Case::done;
}

QString joined(const QStringList& parts)
{
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace

bool startsRightToLeft(const QString& text)
{
    const auto letter = AskPanelModel::firstLetter(text);
    return letter && AskPanelModel::isRightToLeftLetter(*letter);
}

QString cardTitle(const Meeting& message, std::optional<int> numbered)
{
    const QString name = message.sourceName.value_or(QStringLiteral("Voice message"));
    if (!numbered)
        return name;
    return QString::number(*numbered) + QStringLiteral(". ") + name;
}

QString detailsLine(const Meeting& message)
{
    QStringList parts { message.durationText() };
    if (message.spokenLanguage)
        parts.append(TranslateLanguages::shortName(*message.spokenLanguage));
    return parts.join(QStringLiteral(" · "));
}

QString progressText(const std::optional<ImportQueue::Stage>& stage)
{
    using Case = ImportQueue::Stage::Case;
    if (stage && stage->value == Case::waiting)
        return QStringLiteral("Waiting for the file before it…");
    if (stage && stage->value == Case::reading)
        return QStringLiteral("Reading the file…");
    return QStringLiteral("Transcribing…");
}

TranscriptBlock transcriptBlock(const std::vector<Meeting::Segment>& transcript)
{
    QSet<QString> speakers;
    for (const auto& segment : transcript)
        speakers.insert(segment.speaker);
    TranscriptBlock block;
    block.perSpeaker = speakers.size() > 1;
    if (block.perSpeaker) {
        for (const auto& segment : transcript) {
            block.paragraphs.append(QChar(firstStrongIsolate) + segment.speaker
                + QChar(popDirectionalIsolate) + QStringLiteral(": ") + segment.text);
        }
        return block;
    }
    QStringList texts;
    for (const auto& segment : transcript)
        texts.append(segment.text);
    block.paragraphs.append(texts.join(u' '));
    return block;
}

QString panelTitle(int count)
{
    if (count < 2)
        return QStringLiteral("Voice message");
    return QString::number(count) + QStringLiteral(" voice messages");
}

std::optional<int> numberOf(const std::vector<PanelMessage>& messages, int index)
{
    if (messages.size() < 2)
        return std::nullopt;
    if (index < 0 || index >= int(messages.size()))
        return 1;
    const auto first = std::find(messages.begin(), messages.end(), messages[size_t(index)]);
    return 1 + int(first - messages.begin());
}

bool allReady(const std::vector<PanelMessage>& messages)
{
    return std::all_of(messages.begin(), messages.end(), [](const PanelMessage& message) {
        return message.meeting.status.value == Meeting::Status::Case::ready;
    });
}

bool isVoiceNote(const std::optional<QString>& sourceName)
{
    if (!sourceName)
        return false;
    const QString extension = QFileInfo(*sourceName).suffix().toLower();
    return extension == u"opus" || extension == u"ogg" || extension == u"oga";
}

bool offersTranslateAll(const VoiceMessagePanelState& state)
{
    if (state.messages.size() < 2 || !allReady(state.messages) || !state.translations.isEmpty())
        return false;
    const QString target = LanguageTags::baseCode(state.translationTarget);
    return std::any_of(
        state.messages.begin(), state.messages.end(), [&target](const PanelMessage& message) {
            return LanguageTags::baseCode(message.meeting.spokenLanguage.value_or(QString()))
                != target;
        });
}

bool offersDefaultOpener(const VoiceMessagePanelState& state)
{
    const bool anyVoiceNote = std::any_of(state.messages.begin(), state.messages.end(),
        [](const PanelMessage& message) { return isVoiceNote(message.meeting.sourceName); });
    return state.offerDefault && allReady(state.messages) && anyVoiceNote
        && state.reply.state == PanelReply::Case::idle && state.replyInstruction.isEmpty();
}

bool showsComposer(const VoiceMessagePanelState& state)
{
    return state.reply.state != PanelReply::Case::idle || !state.replyInstruction.isEmpty();
}

bool anyTranslationDone(const VoiceMessagePanelState& state)
{
    return std::any_of(state.translations.begin(), state.translations.end(),
        [](const PanelWork& work) { return work.state == PanelWork::Case::done; });
}

QStringList languageChoices(const QStringList& suggested, const QStringList& all)
{
    constexpr qsizetype most = 40;
    QStringList choices;
    QSet<QString> seen;
    for (const QStringList* list : { &suggested, &all }) {
        for (const QString& tag : *list) {
            if (choices.size() == most)
                return choices;
            if (!seen.contains(tag)) {
                seen.insert(tag);
                choices.append(tag);
            }
        }
    }
    return choices;
}

QString transcriptText(const VoiceMessagePanelState& state)
{
    QStringList parts;
    for (const auto& message : state.messages)
        parts.append(message.messageText);
    return joined(parts);
}

QString copyText(const VoiceMessagePanelState& state)
{
    QStringList parts;
    for (const auto& message : state.messages) {
        if (state.showingTranslation && isDone(state, message.meeting.id))
            parts.append(state.translations.value(message.meeting.id).text);
        else
            parts.append(message.messageText);
    }
    return joined(parts);
}

QString replyHint(const VoiceMessagePanelState& state)
{
    const QString language = TranslateLanguages::shortName(state.replyLanguage);
    if (state.reply.state == PanelReply::Case::writing)
        return QStringLiteral("Writing your reply in ") + language + QStringLiteral("…");
    return QStringLiteral("Lumavert writes it in ") + language
        + QStringLiteral(", as you. Leave it empty for a short answer.");
}

} // namespace lumavert::VoiceMessagePanelTexts
