#include "app/transcribe/VoiceMessageController.h"

#include "app/news/MeetingControlling.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "base/TranslateLanguages.h"
#include "core/foundation/NotificationCenter.h"
#include "core/meetings/LanguageTags.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/VoiceMessagePrompts.h"

#include <QFileInfo>
#include <QPointer>
#include <QTime>

#include <algorithm>
#include <chrono>

namespace lumavert {

namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseId(const QString& text)
{
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

QVariantMap workItem(const VoiceMessageController::Work& work)
{
    return { { QStringLiteral("state"), QVariant::fromValue(work.kind) },
        { QStringLiteral("text"), work.text }, { QStringLiteral("language"), work.language } };
}

} // namespace

VoiceMessageController::VoiceMessageController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_clock(m_services.clock ? *m_services.clock : Clock::system())
    , m_delivery(m_services.desktop, m_clock)
{
    if (!m_services.languages)
        m_services.languages = UserLanguages::system();
    // Saves may be posted from the import's worker threads: the batch reloads on this one.
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MeetingStore::meetingsDidChange),
        [self = QPointer<VoiceMessageController>(this)](const QVariant&) {
            if (self)
                postTo(self.data(), [self] {
                    if (self)
                        self->reload();
                });
        },
        this);
    if (m_services.player)
        connect(m_services.player.get(), &VoiceNotePlayer::ended, this,
            &VoiceMessageController::stopPlayback);
}

VoiceMessageController::~VoiceMessageController()
{
    if (m_services.player)
        m_services.player->stop();
}

// Showing and reloading

bool VoiceMessageController::panelVisible() const
{
    return m_panel && m_panel->isVisible();
}

void VoiceMessageController::show(
    const QList<QUuid>& ids, const std::optional<VoiceReplyTarget>& target)
{
    if (panelVisible() && m_reply.kind != ReplyCase::done) {
        for (const QUuid& id : ids)
            if (!m_ids.contains(id))
                m_ids.append(id);
    } else {
        resetPanel();
        m_ids.clear();
        for (const QUuid& id : ids)
            if (!m_ids.contains(id))
                m_ids.append(id);
    }
    if (target) {
        m_replyTarget = target;
        emit replyTargetChanged();
    }
    load(false);
    emit otherPanelsHideRequested();
    if (m_panel)
        m_panel->show();
}

void VoiceMessageController::resetPanel()
{
    stopPlayback();
    ++m_batch;
    ++m_translationRound;
    m_listeningWatch = false;
    m_translations.clear();
    m_summary = Work::idle();
    m_replyInstruction.clear();
    m_reply = ReplyState::idle();
    m_lastSavedReply.reset();
    m_replyLanguage.reset();
    m_showingTranslation = true;
    m_autoStarted.clear();
    emit translationsChanged();
    emit summaryChanged();
    emit replyInstructionChanged();
    emit replyChanged();
    emit replyLanguageChanged();
    emit showingTranslationChanged();
}

void VoiceMessageController::close()
{
    stopPlayback();
    if (m_reply.kind == ReplyCase::listening && m_replyVoice)
        m_replyVoice->stop();
    if (m_panel)
        m_panel->orderOut();
}

void VoiceMessageController::reload()
{
    load(true);
}

void VoiceMessageController::load(bool everything)
{
    std::vector<Meeting> loaded;
    for (const QUuid& id : std::as_const(m_ids)) {
        const auto held = everything
            ? m_messages.end()
            : std::find_if(m_messages.begin(), m_messages.end(),
                [&id](const Meeting& message) { return message.id == id; });
        if (held != m_messages.end())
            loaded.push_back(std::move(*held));
        else if (auto meeting = m_services.store.load(id))
            loaded.push_back(std::move(*meeting));
    }
    m_messages = std::move(loaded);
    emit messagesChanged();
    emit replyLanguageChanged();
    if (panelVisible())
        applyAutomaticRules();
}

void VoiceMessageController::applyAutomaticRules()
{
    const QStringList preferred = m_services.languages->preferred();
    const QStringList recent = m_services.languages->recent();
    const QStringList suggested = LanguageTags::suggestedLanguages(preferred, recent);
    std::vector<QUuid> toTranslate;
    for (const Meeting& message : m_messages) {
        if (message.status.value != Meeting::Status::Case::ready
            || m_autoStarted.contains(message.id))
            continue;
        m_autoStarted.insert(message.id);
        const QString target = LanguageTags::defaultTarget(message.spokenLanguage, suggested);
        if (target != m_translationTarget) {
            m_translationTarget = target;
            emit translationTargetChanged();
        }
        if (LanguageTags::isForeign(message.spokenLanguage, preferred, recent)
            && !message.transcript.empty())
            toTranslate.push_back(message.id);
    }
    for (const QUuid& id : toTranslate)
        translate(std::optional(id), std::nullopt);

    if (m_summary.kind != WorkCase::idle || !allReady())
        return;
    double seconds = 0;
    for (const Meeting& message : m_messages)
        seconds += message.duration;
    if (seconds > summaryAfterSeconds || int(m_messages.size()) >= summaryAfterMessages)
        summarize();
}

bool VoiceMessageController::allReady() const
{
    if (m_messages.empty())
        return false;
    return std::all_of(m_messages.begin(), m_messages.end(), [](const Meeting& message) {
        return message.status.value == Meeting::Status::Case::ready;
    });
}

void VoiceMessageController::forgetAutoStart(const QString& id)
{
    if (const auto uuid = parseId(id))
        m_autoStarted.remove(*uuid);
}

void VoiceMessageController::openInTranscribe(const QString& id)
{
    close();
    const auto uuid = parseId(id);
    emit transcribeRequested(uuid ? idText(*uuid) : QString());
}

const Meeting* VoiceMessageController::message(const QUuid& id) const
{
    for (const Meeting& meeting : m_messages)
        if (meeting.id == id)
            return &meeting;
    return nullptr;
}

QStringList VoiceMessageController::messageTexts() const
{
    QStringList texts;
    for (const Meeting& meeting : m_messages) {
        const QString text = meeting.messageText();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

// Playback

QStringList VoiceMessageController::playableFiles(const QUuid& id) const
{
    // One kept or source file plays whole; else the transcribed pieces in order.
    if (const auto meeting = m_services.store.load(id)) {
        if (m_services.audio) {
            if (const auto file = m_services.audio->playableAudioURL(*meeting, true))
                return { *file };
        } else if (const QString kept = m_services.store.audioURL(id); QFileInfo(kept).isFile()) {
            return { kept };
        } else if (const auto source = MeetingStore::usableSourcePath(*meeting)) {
            return { *source };
        }
    }
    QStringList pieces;
    const qsizetype count = qsizetype(m_services.store.loadCuts(id).size());
    for (qsizetype index = 0; index < count; ++index) {
        const QString piece = m_services.store.pieceAudioURL(id, index);
        if (QFileInfo(piece).isFile())
            pieces.append(piece);
    }
    return pieces;
}

void VoiceMessageController::play(const QString& id)
{
    if (const auto uuid = parseId(id))
        play(*uuid);
}

void VoiceMessageController::play(const QUuid& id)
{
    if (m_playing == id) {
        stopPlayback();
        return;
    }
    stopPlayback();
    if (m_services.meetings && m_services.meetings->phase().isRecording()) {
        emit noticeRequested(recordingText);
        return;
    }
    const QStringList files = playableFiles(id);
    if (files.isEmpty() || !m_services.player || !m_services.player->play(files)) {
        emit noticeRequested(noAudioText);
        return;
    }
    m_playing = id;
    emit playingChanged();
}

void VoiceMessageController::stopPlayback()
{
    if (m_services.player)
        m_services.player->stop();
    if (!m_playing)
        return;
    m_playing.reset();
    emit playingChanged();
}

void VoiceMessageController::watchDictation()
{
    m_watchingDictation = true;
}

void VoiceMessageController::dictationStateChanged(DictationState::Kind state)
{
    if (m_watchingDictation && state == DictationState::Kind::warming)
        stopPlayback();
    if (!m_listeningWatch || m_reply.kind != ReplyCase::listening
        || state != DictationState::Kind::idle)
        return;
    // A dictation that ended without a transcript leaves the reply listening: give it a
    // moment for a late transcript, then let go.
    [](QPointer<VoiceMessageController> self, Clock& clock, int round) -> QCoro::Task<void> {
        co_await clock.sleep(std::chrono::milliseconds(idleListeningMs));
        if (self && self->m_listeningRound == round && self->m_reply.kind == ReplyCase::listening)
            self->setReply(ReplyState::idle());
    }(this, m_clock, m_listeningRound);
}

// Model requests

QString VoiceMessageController::failureSentence(const MeetingNotesClient::Error& error)
{
    if (!error.failure)
        return unreachableText;
    QString sentence = error.failure->message();
    sentence.replace(QStringLiteral(" The recording is saved, so you can try again."),
        QStringLiteral(" Try again."));
    sentence.replace(
        QStringLiteral(" The recording is saved — try again"), QStringLiteral(" Try again"));
    // The notes client speaks of meetings; here the user is reading a voice message.
    sentence.replace(QStringLiteral("this meeting"), QStringLiteral("this voice message"));
    return sentence;
}

QCoro::Task<VoiceMessageController::Answer> VoiceMessageController::ask(
    QString prompt, double timeout)
{
    std::shared_ptr<MeetingNotesClient> client = m_services.notesClients->make();
    if (!client)
        co_return Answer { std::nullopt, unreachableText };
    const MeetingNotesClient::Result<QString> result = co_await client->generateText(
        prompt, std::nullopt, timeout, MeetingNotesClient::quickModels(), QStringLiteral("low"));
    if (!result)
        co_return Answer { std::nullopt, failureSentence(result.error()) };
    const QString cleaned = VoiceMessagePrompts::parseReply(*result);
    if (cleaned.trimmed().isEmpty())
        co_return Answer { std::nullopt, emptyAnswerText };
    co_return Answer { cleaned, {} };
}

// Translation and summary

void VoiceMessageController::setTranslation(const QUuid& id, const Work& work)
{
    m_translations.insert(id, work);
    emit translationsChanged();
}

void VoiceMessageController::setSummary(const Work& work)
{
    m_summary = work;
    emit summaryChanged();
}

void VoiceMessageController::setShowingTranslation(bool showing)
{
    if (m_showingTranslation == showing)
        return;
    m_showingTranslation = showing;
    emit showingTranslationChanged();
}

void VoiceMessageController::translate(const QString& id, const QString& target)
{
    translate(id.isEmpty() ? std::nullopt : parseId(id),
        target.isEmpty() ? std::nullopt : std::optional(target));
}

void VoiceMessageController::translate(
    const std::optional<QUuid>& id, const std::optional<QString>& target)
{
    if (target) {
        m_translationTarget = *target;
        m_services.languages->remember(*target);
        m_translations.clear();
        ++m_translationRound;
        emit translationTargetChanged();
        emit translationsChanged();
    }
    setShowingTranslation(true);
    std::vector<QUuid> ids;
    if (id)
        ids.push_back(*id);
    else
        for (const Meeting& meeting : m_messages)
            ids.push_back(meeting.id);
    const QString tag = m_translationTarget;
    const QString name = TranslateLanguages::shortName(tag);
    for (const QUuid& each : ids) {
        const Meeting* meeting = message(each);
        if (!meeting || meeting->transcript.empty()
            || m_translations.value(each).kind == WorkCase::working)
            continue;
        if (meeting->spokenLanguage
            && LanguageTags::baseCode(*meeting->spokenLanguage) == LanguageTags::baseCode(tag)) {
            setTranslation(each, Work::done(meeting->messageText(), tag));
            continue;
        }
        if (const auto saved = meeting->savedTranslation(tag)) {
            setTranslation(each, Work::done(saved->text, saved->language));
            continue;
        }
        setTranslation(each, Work::working());
        runTranslation(each, VoiceMessagePrompts::translate(meeting->messageText(), name), tag,
            m_batch, m_translationRound);
    }
}

QCoro::Task<void> VoiceMessageController::runTranslation(
    QUuid id, QString prompt, QString tag, int batch, int round)
{
    QPointer<VoiceMessageController> self(this);
    const MeetingStore store = m_services.store;
    const Answer answer = co_await ask(std::move(prompt), requestSeconds);
    if (answer.text)
        store.update(id, [&](Meeting& meeting) { meeting.saveTranslation(*answer.text, tag); });
    if (!self || batch != self->m_batch || round != self->m_translationRound
        || self->m_translations.value(id).kind != WorkCase::working)
        co_return;
    self->setTranslation(
        id, answer.text ? Work::done(*answer.text, tag) : Work::failed(answer.failure));
}

QString VoiceMessageController::summaryLanguage() const
{
    const QStringList preferred = m_services.languages->preferred();
    const QStringList recent = m_services.languages->recent();
    QStringList known;
    for (const Meeting& meeting : m_messages)
        if (meeting.spokenLanguage)
            known.append(*meeting.spokenLanguage);
    if (known.isEmpty())
        return m_translationTarget;
    for (const QString& language : known)
        if (LanguageTags::isForeign(language, preferred, recent))
            return m_translationTarget;
    return known.first();
}

void VoiceMessageController::summarize()
{
    if (m_summary.kind == WorkCase::working)
        return;
    const QStringList texts = messageTexts();
    if (texts.isEmpty())
        return;
    const QString language = summaryLanguage();
    if (m_messages.size() == 1) {
        const Meeting& only = m_messages.front();
        if (!only.gist.value_or(QString()).isEmpty()
            && LanguageTags::baseCode(only.gistLanguage.value_or(QString()))
                == LanguageTags::baseCode(language)) {
            setSummary(Work::done(*only.gist));
            return;
        }
    }
    setSummary(Work::working());
    const std::optional<QUuid> single
        = m_messages.size() == 1 ? std::optional(m_messages.front().id) : std::nullopt;
    runSummary(VoiceMessagePrompts::summarize(texts, TranslateLanguages::shortName(language)),
        single, language, m_batch);
}

QCoro::Task<void> VoiceMessageController::runSummary(
    QString prompt, std::optional<QUuid> single, QString tag, int batch)
{
    QPointer<VoiceMessageController> self(this);
    const MeetingStore store = m_services.store;
    const Answer answer = co_await ask(std::move(prompt), requestSeconds);
    if (answer.text && single)
        store.update(*single, [&](Meeting& meeting) { meeting.setGist(*answer.text, tag); });
    if (!self || batch != self->m_batch)
        co_return;
    self->setSummary(answer.text ? Work::done(*answer.text) : Work::failed(answer.failure));
}

// The reply

void VoiceMessageController::setReply(const ReplyState& reply)
{
    if (m_reply == reply)
        return;
    m_reply = reply;
    emit replyChanged();
}

void VoiceMessageController::setReplyInstruction(const QString& instruction)
{
    if (m_replyInstruction == instruction)
        return;
    m_replyInstruction = instruction;
    emit replyInstructionChanged();
}

void VoiceMessageController::toggleReplyVoice()
{
    if (m_reply.kind == ReplyCase::listening) {
        // The transcript, when it comes, ends the listening.
        if (m_replyVoice)
            m_replyVoice->stop();
        return;
    }
    stopPlayback();
    if (!m_replyVoice || !m_replyVoice->start(m_replyTarget)) {
        emit noticeRequested(microphoneText);
        return;
    }
    setReply(ReplyState::listening());
    if (m_panel)
        m_panel->makeKey();
    ++m_listeningRound;
    m_listeningWatch = true;
}

void VoiceMessageController::hearReply(const QString& words)
{
    if (m_reply.kind == ReplyCase::listening)
        setReply(ReplyState::listening(words));
}

void VoiceMessageController::finishReplyInstruction(const std::optional<QString>& text)
{
    m_listeningWatch = false;
    ++m_listeningRound;
    const bool heard = text && !text->trimmed().isEmpty();
    if (heard)
        setReplyInstruction(*text);
    // Also when there was nothing to answer: a reply never stays listening without a
    // dictation.
    if (m_reply.kind == ReplyCase::listening)
        setReply(ReplyState::idle());
    if (heard)
        writeReply(false);
}

QString VoiceMessageController::supportedTag(const QString& spoken)
{
    const QString base = LanguageTags::baseCode(spoken);
    for (const QString& tag : TranslateLanguages::all())
        if (LanguageTags::baseCode(tag) == base)
            return tag;
    return spoken;
}

QString VoiceMessageController::resolvedReplyLanguage() const
{
    if (m_replyLanguage)
        return *m_replyLanguage;
    for (const Meeting& meeting : m_messages)
        if (meeting.spokenLanguage)
            return supportedTag(*meeting.spokenLanguage);
    const QStringList suggested = m_services.languages->suggested();
    return suggested.isEmpty() ? QStringLiteral("en-US") : suggested.first();
}

void VoiceMessageController::setReplyLanguage(const QString& tag)
{
    setReplyLanguage(tag.isEmpty() ? std::nullopt : std::optional(tag));
}

void VoiceMessageController::setReplyLanguage(const std::optional<QString>& tag)
{
    m_replyLanguage = tag;
    emit replyLanguageChanged();
    if (m_reply.kind == ReplyCase::done)
        writeReply(true);
}

void VoiceMessageController::writeReply(bool rewrite)
{
    // Two answers racing for one reply would leave it to chance which is stored and shown.
    if (m_reply.kind == ReplyCase::writing)
        return;
    if (m_reply.kind == ReplyCase::listening) {
        // The transcript, when it comes, writes the reply.
        if (m_replyVoice)
            m_replyVoice->stop();
        return;
    }
    const std::optional<QDateTime> replacing = rewrite ? m_lastSavedReply : std::nullopt;
    const QStringList texts = messageTexts();
    if (texts.isEmpty())
        return;
    setReply(ReplyState::writing());
    const QString tag = resolvedReplyLanguage();
    const QString prompt = VoiceMessagePrompts::reply(
        texts, m_replyInstruction, TranslateLanguages::displayName(tag), QStringLiteral("voice"));
    const Meeting::SavedReply prepared { QString(), tag, m_replyInstruction, m_clock.now() };
    runReply(prompt, prepared, replacing, m_ids, m_batch);
}

QCoro::Task<void> VoiceMessageController::runReply(QString prompt, Meeting::SavedReply prepared,
    std::optional<QDateTime> replacing, QList<QUuid> ids, int batch)
{
    QPointer<VoiceMessageController> self(this);
    const MeetingStore store = m_services.store;
    Clock& clock = m_clock;
    const Answer answer = co_await ask(std::move(prompt), replySeconds);
    if (answer.text) {
        prepared.text = *answer.text;
        // The record keeps whole seconds; a rewrite finds the reply by this date.
        QDateTime date = clock.now().toUTC();
        date.setTime(QTime(date.time().hour(), date.time().minute(), date.time().second()));
        prepared.date = date;
        for (const QUuid& id : std::as_const(ids))
            store.update(id, [&](Meeting& meeting) { meeting.saveReply(prepared, replacing); });
    }
    if (!self || batch != self->m_batch)
        co_return;
    if (answer.text) {
        self->m_lastSavedReply = prepared.date;
        self->setReply(ReplyState::done(*answer.text));
    } else {
        self->setReply(ReplyState::failed(answer.failure));
    }
}

std::optional<QString> VoiceMessageController::replyTargetName() const
{
    if (!m_replyTarget || !m_services.desktop->isRunning(*m_replyTarget)
        || m_replyTarget->app.localizedName.isEmpty())
        return std::nullopt;
    return m_replyTarget->app.localizedName;
}

std::optional<QString> VoiceMessageController::replyTargetIcon() const
{
    if (!m_replyTarget || !m_services.desktop->isRunning(*m_replyTarget)
        || m_replyTarget->app.bundleIdentifier.isEmpty())
        return std::nullopt;
    return m_replyTarget->app.bundleIdentifier;
}

void VoiceMessageController::paste(const QString& text)
{
    if (m_delivery.isDelivering())
        return;
    if (m_replyTarget && m_services.desktop->isRunning(*m_replyTarget)) {
        if (m_panel)
            m_panel->orderOut();
        runPaste(text, *m_replyTarget);
        return;
    }
    emit noticeRequested(m_delivery.copyOnly(text).notice);
}

QCoro::Task<void> VoiceMessageController::runPaste(QString text, VoiceReplyTarget target)
{
    QPointer<VoiceMessageController> self(this);
    const VoiceReply::Outcome outcome = co_await m_delivery.deliver(std::move(text), target);
    if (!self)
        co_return;
    emit self->noticeRequested(outcome.notice);
    if (outcome.showPanelAgain && self->m_panel)
        self->m_panel->show();
}

// What QML reads

QStringList VoiceMessageController::idTexts() const
{
    QStringList texts;
    for (const QUuid& id : m_ids)
        texts.append(idText(id));
    return texts;
}

QVariantList VoiceMessageController::messageItems() const
{
    QVariantList items;
    for (const Meeting& meeting : m_messages) {
        const bool ready = meeting.status.value == Meeting::Status::Case::ready;
        items.append(QVariantMap {
            { QStringLiteral("id"), idText(meeting.id) },
            { QStringLiteral("title"), meeting.displayTitle() },
            { QStringLiteral("duration"), meeting.duration },
            { QStringLiteral("ready"), ready },
            { QStringLiteral("failed"), meeting.status.isFailed() },
            { QStringLiteral("failure"), meeting.status.reason },
            { QStringLiteral("text"), meeting.messageText() },
            { QStringLiteral("spokenLanguage"), meeting.spokenLanguage.value_or(QString()) },
        });
    }
    return items;
}

QVariantMap VoiceMessageController::translationItems() const
{
    QVariantMap items;
    for (auto it = m_translations.cbegin(); it != m_translations.cend(); ++it)
        items.insert(idText(it.key()), workItem(it.value()));
    return items;
}

QString VoiceMessageController::playingText() const
{
    return m_playing ? idText(*m_playing) : QString();
}

void VoiceMessageController::changeReply()
{
    if (m_reply.kind == ReplyCase::done)
        setReply(ReplyState::idle());
}

} // namespace lumavert
