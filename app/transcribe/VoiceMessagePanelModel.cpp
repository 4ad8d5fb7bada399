#include "app/transcribe/VoiceMessagePanelModel.h"

#include "app/transcribe/VoiceMessagePanelTexts.h"
#include "app/ui/KeyedListModel.h"
#include "base/TranslateLanguages.h"
#include "core/meetings/LanguageTags.h"
#include "platform/Pasteboard.h"

namespace lumavert {

namespace Texts = VoiceMessagePanelTexts;

namespace {

QString workWord(PanelWork::Case state)
{
    switch (state) {
    case PanelWork::Case::idle:
        return QStringLiteral("idle");
    case PanelWork::Case::working:
        return QStringLiteral("working");
    case PanelWork::Case::done:
        return QStringLiteral("done");
    case PanelWork::Case::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QString replyWord(PanelReply::Case state)
{
    switch (state) {
    case PanelReply::Case::idle:
        return QStringLiteral("idle");
    case PanelReply::Case::listening:
        return QStringLiteral("listening");
    case PanelReply::Case::writing:
        return QStringLiteral("writing");
    case PanelReply::Case::done:
        return QStringLiteral("done");
    case PanelReply::Case::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> idOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUuid id(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace

VoiceMessagePanelModel::VoiceMessagePanelModel(QObject* parent)
    : QObject(parent)
    , m_cardRows(new KeyedListModel({ QByteArrayLiteral("card") }, this))
{
}

void VoiceMessagePanelModel::setState(const VoiceMessagePanelState& state)
{
    if (state == m_state)
        return;
    m_state = state;
    // Keyed by place, not by message: a card holds nothing but its message's map, so the card
    // at a place serves whichever message comes there, and a new batch rewrites the cards it
    // finds instead of making each anew (~2 ms a card).
    std::vector<KeyedListModel::Row> rows;
    rows.reserve(m_state.messages.size());
    for (int index = 0; index < messageCount(); ++index)
        rows.push_back({ QString::number(index), { cardOf(index) } });
    m_cardRows->apply(std::move(rows));
    emit changed();
}

QString VoiceMessagePanelModel::title() const
{
    return Texts::panelTitle(messageCount());
}

// Keys: id, title, details, playing, body ("progress", "noSpeech", "transcript", "failed"),
// progressText, failure, perSpeaker, paragraphs, transcriptEmphasis, translationShown,
// translationState, translationText, translationLabel, translationProgress, translateButton,
// translateButtonTitle.
QVariantMap VoiceMessagePanelModel::cardOf(int index) const
{
    const PanelMessage& entry = m_state.messages[size_t(index)];
    const Meeting& message = entry.meeting;
    const std::optional<int> numbered = Texts::numberOf(m_state.messages, index);
    QVariantMap card;
    card[QStringLiteral("id")] = idText(message.id);
    card[QStringLiteral("title")] = Texts::cardTitle(message, numbered);
    card[QStringLiteral("details")] = Texts::detailsLine(message);
    card[QStringLiteral("playing")] = m_state.playing == message.id;

    using Status = Meeting::Status::Case;
    const auto translation = m_state.translations.constFind(message.id);
    const bool hasEntry = translation != m_state.translations.constEnd();
    QString body;
    switch (message.status.value) {
    case Status::recording:
    case Status::processing: {
        body = QStringLiteral("progress");
        const auto stage = m_state.stages.constFind(message.id);
        card[QStringLiteral("progressText")] = Texts::progressText(
            stage == m_state.stages.constEnd() ? std::nullopt
                                               : std::optional<ImportQueue::Stage>(*stage));
        break;
    }
    case Status::failed:
        body = QStringLiteral("failed");
        card[QStringLiteral("failure")] = message.status.reason;
        break;
    case Status::ready:
        body = message.transcript.empty() ? QStringLiteral("noSpeech")
                                          : QStringLiteral("transcript");
        break;
    }
    card[QStringLiteral("body")] = body;

    const bool transcript = body == u"transcript";
    const Texts::TranscriptBlock block
        = transcript ? Texts::transcriptBlock(message.transcript) : Texts::TranscriptBlock {};
    card[QStringLiteral("perSpeaker")] = block.perSpeaker;
    card[QStringLiteral("paragraphs")] = block.paragraphs;
    const bool translationDone = hasEntry && translation->state == PanelWork::Case::done;
    card[QStringLiteral("transcriptEmphasis")]
        = !block.perSpeaker && !(m_state.showingTranslation && translationDone);

    const QString target = TranslateLanguages::shortName(m_state.translationTarget);
    const bool translationShown = transcript && m_state.showingTranslation && hasEntry;
    card[QStringLiteral("translationShown")] = translationShown;
    card[QStringLiteral("translationState")]
        = hasEntry ? workWord(translation->state) : QStringLiteral("idle");
    card[QStringLiteral("translationText")] = hasEntry ? translation->text : QString();
    card[QStringLiteral("translationLabel")] = QStringLiteral("In ") + target;
    card[QStringLiteral("translationProgress")]
        = QStringLiteral("Translating to ") + target + QStringLiteral("…");
    // A message already in the only language there is to offer has nothing to translate to; the
    // menu still lists every language.
    const bool sameLanguage = message.spokenLanguage
        && LanguageTags::baseCode(*message.spokenLanguage)
            == LanguageTags::baseCode(entry.defaultTarget);
    card[QStringLiteral("translateButton")]
        = transcript && !translationShown && !numbered && !hasEntry && !sameLanguage;
    card[QStringLiteral("translateButtonTitle")]
        = QStringLiteral("Translate to ") + TranslateLanguages::shortName(entry.defaultTarget);
    return card;
}

QVariantList VoiceMessagePanelModel::cards() const
{
    QVariantList cards;
    for (int index = 0; index < messageCount(); ++index)
        cards.append(cardOf(index));
    return cards;
}

QObject* VoiceMessagePanelModel::cardRows() const
{
    return m_cardRows;
}

bool VoiceMessagePanelModel::allReady() const
{
    return Texts::allReady(m_state.messages);
}

QVariantMap VoiceMessagePanelModel::summary() const
{
    return { { QStringLiteral("state"), workWord(m_state.summary.state) },
        { QStringLiteral("text"), m_state.summary.text } };
}

bool VoiceMessagePanelModel::translateAllShown() const
{
    return Texts::offersTranslateAll(m_state);
}

QString VoiceMessagePanelModel::translateAllTitle() const
{
    return QStringLiteral("Translate all to ")
        + TranslateLanguages::shortName(m_state.translationTarget);
}

bool VoiceMessagePanelModel::translationToggleShown() const
{
    return Texts::anyTranslationDone(m_state);
}

QString VoiceMessagePanelModel::translationToggleTitle() const
{
    return m_state.showingTranslation ? QStringLiteral("Hide translation")
                                      : QStringLiteral("Show translation");
}

QVariantList VoiceMessagePanelModel::languageChoices() const
{
    QVariantList choices;
    for (const QString& tag :
        Texts::languageChoices(m_state.suggestedLanguages, TranslateLanguages::all())) {
        choices.append(QVariantMap { { QStringLiteral("tag"), tag },
            { QStringLiteral("name"), TranslateLanguages::displayName(tag) } });
    }
    return choices;
}

bool VoiceMessagePanelModel::offerShown() const
{
    return Texts::offersDefaultOpener(m_state);
}

bool VoiceMessagePanelModel::composerShown() const
{
    return Texts::showsComposer(m_state);
}

QVariantMap VoiceMessagePanelModel::reply() const
{
    return { { QStringLiteral("state"), replyWord(m_state.reply.state) },
        { QStringLiteral("text"), m_state.reply.text } };
}

bool VoiceMessagePanelModel::instructionRightToLeft() const
{
    return Texts::startsRightToLeft(m_state.replyInstruction);
}

QString VoiceMessagePanelModel::replyHint() const
{
    return Texts::replyHint(m_state);
}

QString VoiceMessagePanelModel::replyHeader() const
{
    return QStringLiteral("Your reply · ") + TranslateLanguages::shortName(m_state.replyLanguage);
}

void VoiceMessagePanelModel::play(const QString& id)
{
    if (const auto message = idOf(id))
        emit playRequested(*message);
}

void VoiceMessagePanelModel::translate(const QString& id, const QString& tag)
{
    emit translateRequested(idOf(id), tag.isEmpty() ? std::nullopt : std::optional<QString>(tag));
}

void VoiceMessagePanelModel::toggleTranslation()
{
    emit showingTranslationToggled();
}

void VoiceMessagePanelModel::summarize()
{
    if (allReady())
        emit summarizeRequested();
}

void VoiceMessagePanelModel::setReplyLanguage(const QString& tag)
{
    emit replyLanguageChosen(tag.isEmpty() ? std::nullopt : std::optional<QString>(tag));
}

void VoiceMessagePanelModel::retryTranscription(const QString& id)
{
    if (const auto message = idOf(id))
        emit transcriptionRetryRequested(*message);
}

void VoiceMessagePanelModel::copyTranscript()
{
    if (allReady())
        copy(Texts::transcriptText(m_state));
}

void VoiceMessagePanelModel::copyAll()
{
    if (allReady())
        copy(Texts::copyText(m_state));
}

void VoiceMessagePanelModel::openInTranscribe(const QString& id)
{
    emit openInTranscribeRequested(idOf(id));
}

void VoiceMessagePanelModel::openSaved()
{
    if (m_state.messages.size() == 1)
        emit openInTranscribeRequested(m_state.messages.front().meeting.id);
    else
        emit openInTranscribeRequested(std::nullopt);
}

void VoiceMessagePanelModel::openFirst()
{
    if (!m_state.messages.empty())
        emit openInTranscribeRequested(m_state.messages.front().meeting.id);
}

void VoiceMessagePanelModel::toggleReplyVoice()
{
    if (m_state.reply.state != PanelReply::Case::writing)
        emit replyVoiceToggled();
}

void VoiceMessagePanelModel::editInstruction(const QString& text)
{
    if (text == m_state.replyInstruction)
        return;
    // Kept here too, so the footer follows the typing before the controller answers.
    m_state.replyInstruction = text;
    emit instructionEdited(text);
    emit changed();
}

void VoiceMessagePanelModel::writeReply(bool rewrite)
{
    if (m_state.reply.state == PanelReply::Case::writing)
        return;
    emit writeReplyRequested(rewrite);
}

void VoiceMessagePanelModel::paste()
{
    if (m_state.reply.state == PanelReply::Case::done && m_state.replyTargetName)
        emit pasteRequested(m_state.reply.text);
}

void VoiceMessagePanelModel::copyReply()
{
    if (m_state.reply.state == PanelReply::Case::done)
        copy(m_state.reply.text);
}

void VoiceMessagePanelModel::changeReply()
{
    if (m_state.reply.state == PanelReply::Case::done)
        emit replyChangeRequested();
}

void VoiceMessagePanelModel::declineOffer()
{
    emit offerDeclined();
}

void VoiceMessagePanelModel::acceptOffer()
{
    emit offerAccepted();
}

void VoiceMessagePanelModel::close()
{
    emit closeRequested();
}

void VoiceMessagePanelModel::focusWindow()
{
    emit focusWindowRequested();
}

void VoiceMessagePanelModel::reportHeights(double scrollHeight, double footerHeight)
{
    emit heightsReported(scrollHeight, footerHeight);
}

void VoiceMessagePanelModel::copy(const QString& text)
{
    const auto board = Pasteboard::current();
    board->clearContents();
    board->writeItems({ { { Pasteboard::plainTextType, text.toUtf8() } } });
    emit noticeRequested(QStringLiteral("Copied"));
}

} // namespace lumavert
