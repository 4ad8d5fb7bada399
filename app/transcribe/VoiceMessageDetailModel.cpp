#include "app/transcribe/VoiceMessageDetailModel.h"

#include "app/meetings/MeetingPageActions.h"
#include "app/meetings/MeetingPageTexts.h"
#include "app/transcribe/TranscribeAudio.h"
#include "app/transcribe/TranscribeRows.h"
#include "app/transcribe/TranscribeWork.h"
#include "app/transcribe/TranscriptExportFiles.h"
#include "app/transcribe/TranscriptPlayer.h"
#include "app/transcribe/VoiceTranscript.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/TranslateLanguages.h"
#include "core/agent/MixedDirection.h"
#include "core/meetings/MeetingText.h"
#include "core/meetings/TranscriptFiles.h"
#include "core/meetings/TranscriptTiming.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Pasteboard.h"

namespace lumavert {

namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString dateText(const QDateTime& when, const QLocale& locale)
{
    const QLocale shown = MeetingText::shownLocale(locale);
    const QDateTime local = when.toLocalTime();
    return shown.toString(local.date(), MeetingText::dateFormat(shown)) + u' '
        + shown.toString(local.time(), Text::shortTimeFormat(shown));
}

QVariantMap menuItem(const QString& title, const QString& action, bool destructive = false)
{
    return { { QStringLiteral("title"), title }, { QStringLiteral("action"), action },
        { QStringLiteral("destructive"), destructive } };
}

QVariantList choices(const QStringList& tags)
{
    QVariantList list;
    for (const QString& tag : tags)
        list << QVariantMap { { QStringLiteral("tag"), tag },
            { QStringLiteral("name"), TranslateLanguages::displayName(tag) } };
    return list;
}

} // namespace

VoiceMessageDetailModel::VoiceMessageDetailModel(
    Meeting meeting, Services services, QObject* parent)
    : QObject(parent)
    , m_meeting(std::move(meeting))
    , m_services(std::move(services))
    , m_player(m_services.player)
    , m_transcript(new VoiceTranscript(this))
{
    m_transcript->setPlayer(m_player);
    if (m_services.work)
        connect(
            m_services.work, &TranscribeWork::changed, this, &VoiceMessageDetailModel::workChanged);
    refreshSentenceStarts();
}

VoiceMessageDetailModel::~VoiceMessageDetailModel()
{
    *m_alive = false;
    // Leaving the page ends its playback; the translate and summarize jobs go on.
    if (m_player)
        m_player->stop();
}

void VoiceMessageDetailModel::setMeeting(const Meeting& meeting, bool force)
{
    if (meeting == m_meeting && !force)
        return;
    const bool transcriptChanged
        = meeting.transcript != m_meeting.transcript || meeting.duration != m_meeting.duration;
    const bool audioChanged = meeting.audioRemoved != m_meeting.audioRemoved;
    m_meeting = meeting;
    if (audioChanged && m_player)
        m_player->load();
    if (transcriptChanged || audioChanged)
        refreshSentenceStarts();
    emit meetingChanged();
}

QString VoiceMessageDetailModel::meetingId() const
{
    return idText(m_meeting.id);
}

QString VoiceMessageDetailModel::metaLine() const
{
    return metaLine(m_meeting, QLocale());
}

QString VoiceMessageDetailModel::metaLine(const Meeting& meeting, const QLocale& locale)
{
    QStringList parts { dateText(meeting.startedAt, locale), meeting.durationText() };
    if (const auto language = TranscribeRows::languageName(meeting.spokenLanguage))
        parts << *language;
    if (meeting.sourceName && !meeting.sourceName->isEmpty() && meeting.titleIsUser.value_or(false))
        parts << QStringLiteral("from ") + *meeting.sourceName;
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString VoiceMessageDetailModel::replyCaption(
    const Meeting::SavedReply& reply, const QLocale& locale)
{
    QString caption = dateText(reply.date, locale);
    if (!reply.instruction.isEmpty())
        caption += QStringLiteral(" · you asked “") + reply.instruction + QStringLiteral("”");
    return caption;
}

QString VoiceMessageDetailModel::sectionLabel(const QString& title, const QString& subtitle)
{
    return subtitle.isEmpty() ? title : title + QStringLiteral(" · ") + subtitle;
}

QString VoiceMessageDetailModel::status() const
{
    return m_meeting.status.name();
}

QString VoiceMessageDetailModel::failure() const
{
    return m_meeting.status.isFailed() ? m_meeting.status.reason : QString();
}

QString VoiceMessageDetailModel::progressText() const
{
    std::optional<ImportQueue::Stage> stage;
    if (m_services.imports) {
        const auto found = m_services.imports->stages().constFind(m_meeting.id);
        if (found != m_services.imports->stages().constEnd())
            stage = *found;
    }
    return MeetingPageTexts::progressText(m_meeting, stage);
}

QObject* VoiceMessageDetailModel::player() const
{
    return m_player.data();
}

QObject* VoiceMessageDetailModel::transcript() const
{
    return m_transcript;
}

QString VoiceMessageDetailModel::copyTitle() const
{
    return m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy");
}

QString VoiceMessageDetailModel::copySymbol() const
{
    return m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
}

QVariantList VoiceMessageDetailModel::exportFormats() const
{
    QVariantList list;
    for (const TranscriptFiles::Format format : TranscriptFiles::allFormats) {
        QString title;
        switch (format) {
        case TranscriptFiles::Format::text:
            title = QStringLiteral("Text file");
            break;
        case TranscriptFiles::Format::subtitles:
            title = QStringLiteral("Subtitles (SRT)");
            break;
        case TranscriptFiles::Format::word:
            title = QStringLiteral("Word document");
            break;
        }
        list << QVariantMap { { QStringLiteral("title"), title },
            { QStringLiteral("format"), TranscriptFiles::rawValue(format) } };
    }
    return list;
}

bool VoiceMessageDetailModel::translating() const
{
    return m_services.work && m_services.work->translating().contains(m_meeting.id);
}

QString VoiceMessageDetailModel::translateTitle() const
{
    return translating() ? QStringLiteral("Translating…") : QStringLiteral("Translate");
}

QVariantList VoiceMessageDetailModel::suggestedLanguages() const
{
    return m_services.work ? choices(m_services.work->suggestedLanguages()) : QVariantList();
}

QVariantList VoiceMessageDetailModel::allLanguages() const
{
    return choices(TranslateLanguages::all());
}

bool VoiceMessageDetailModel::summarizeShown() const
{
    return m_meeting.duration > summarizeAfterSeconds || m_meeting.gist.has_value();
}

bool VoiceMessageDetailModel::summarizing() const
{
    return m_services.work && m_services.work->summarizing().contains(m_meeting.id);
}

QString VoiceMessageDetailModel::summarizeTitle() const
{
    if (summarizing())
        return QStringLiteral("Summarizing…");
    return m_meeting.gist ? QStringLiteral("Summarize again") : QStringLiteral("Summarize");
}

QString VoiceMessageDetailModel::problem() const
{
    return m_services.work ? m_services.work->problems().value(m_meeting.id) : QString();
}

QVariantMap VoiceMessageDetailModel::summary() const
{
    if (!m_meeting.gist || m_meeting.gist->isEmpty())
        return {};
    const QString subtitle = m_meeting.gistLanguage
        ? TranslateLanguages::displayName(*m_meeting.gistLanguage)
        : QString();
    return { { QStringLiteral("label"), sectionLabel(QStringLiteral("Summary"), subtitle) },
        { QStringLiteral("text"), *m_meeting.gist },
        { QStringLiteral("rightToLeft"), MixedDirection::isRightToLeft(*m_meeting.gist) } };
}

QVariantList VoiceMessageDetailModel::translations() const
{
    QVariantList list;
    if (m_meeting.translations)
        for (const auto& entry : *m_meeting.translations)
            list << QVariantMap { { QStringLiteral("language"), entry.language },
                { QStringLiteral("label"),
                    sectionLabel(QStringLiteral("Translation"),
                        TranslateLanguages::displayName(entry.language)) },
                { QStringLiteral("text"), entry.text },
                { QStringLiteral("rightToLeft"), MixedDirection::isRightToLeft(entry.text) } };
    return list;
}

QVariantList VoiceMessageDetailModel::replies() const
{
    QVariantList list;
    const QLocale locale;
    if (m_meeting.replies)
        for (const auto& reply : *m_meeting.replies)
            list << QVariantMap { { QStringLiteral("caption"), replyCaption(reply, locale) },
                { QStringLiteral("text"), reply.text },
                { QStringLiteral("rightToLeft"), MixedDirection::isRightToLeft(reply.text) } };
    return list;
}

void VoiceMessageDetailModel::setRenaming(bool on)
{
    if (on == m_renaming)
        return;
    m_renaming = on;
    emit dialogsChanged();
}

void VoiceMessageDetailModel::setNewTitle(const QString& title)
{
    if (title == m_newTitle)
        return;
    m_newTitle = title;
    emit dialogsChanged();
}

void VoiceMessageDetailModel::setConfirmDelete(bool on)
{
    if (on == m_confirmDelete)
        return;
    m_confirmDelete = on;
    emit dialogsChanged();
}

void VoiceMessageDetailModel::setConfirmDeleteAudio(bool on)
{
    if (on == m_confirmDeleteAudio)
        return;
    m_confirmDeleteAudio = on;
    emit dialogsChanged();
}

std::optional<QString> VoiceMessageDetailModel::originalFile() const
{
    return MeetingStore::usableSourcePath(m_meeting);
}

QVariantList VoiceMessageDetailModel::moreMenu() const
{
    QVariantList list { menuItem(QStringLiteral("Rename…"), QStringLiteral("rename")) };
    if (originalFile())
        list << menuItem(
            QStringLiteral("Show Original File in Folder"), QStringLiteral("showOriginal"));
    if (m_services.audio && m_services.audio->hasKeptAudio(m_meeting))
        list << menuItem(QStringLiteral("Save Audio As M4A…"), QStringLiteral("saveAudio"));
    if (ready() && m_services.audio && !m_services.audio->keptAudioFiles(m_meeting).isEmpty())
        list << menuItem(QStringLiteral("Delete Audio…"), QStringLiteral("deleteAudio"));
    list << menuItem(QString(), QStringLiteral("separator"));
    list << menuItem(QStringLiteral("Delete…"), QStringLiteral("delete"), true);
    return list;
}

void VoiceMessageDetailModel::copyText()
{
    copyToPasteboard(m_meeting.messageText());
    m_copied = true;
    emit copiedChanged();
    endCopiedLater();
}

QCoro::Task<> VoiceMessageDetailModel::endCopiedLater()
{
    if (!m_services.clock)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // Each copy ends the confirmation after its own wait; the first one to end wins.
    co_await m_services.clock->sleep(copiedLength);
    if (!*alive || !m_copied)
        co_return;
    m_copied = false;
    emit copiedChanged();
}

void VoiceMessageDetailModel::copyToPasteboard(const QString& text)
{
    const auto board = Pasteboard::current();
    board->clearContents();
    board->writeItems({ { { Pasteboard::plainTextType, text.toUtf8() } } });
}

void VoiceMessageDetailModel::beginRename()
{
    setNewTitle(m_meeting.displayTitle());
    setRenaming(true);
}

void VoiceMessageDetailModel::commitRename()
{
    setRenaming(false);
    const QString trimmed = m_newTitle.trimmed();
    if (trimmed.isEmpty() || !m_services.actions)
        return;
    m_services.actions->renameMeeting(m_meeting.id, trimmed);
}

void VoiceMessageDetailModel::tryAgain()
{
    if (m_services.actions)
        m_services.actions->processMeeting(m_meeting.id);
}

void VoiceMessageDetailModel::exportAs(const QString& format)
{
    if (m_services.exports && TranscriptFiles::formatFromRaw(format))
        m_services.exports->exportById(meetingId(), format);
}

void VoiceMessageDetailModel::translate(const QString& tag)
{
    if (m_services.work && !tag.isEmpty())
        m_services.work->translate(m_meeting.id, tag);
}

void VoiceMessageDetailModel::summarize()
{
    if (m_services.work)
        m_services.work->summarize(m_meeting.id);
}

void VoiceMessageDetailModel::showOriginal()
{
    // Only the record's own file, looked for again now: the path never comes from the view.
    const auto path = originalFile();
    if (!path || !m_services.files)
        return;
    if (!m_services.files->showItem(*path))
        qCWarning(Log::ui()) << "transcribe: the file manager was not reached";
}

void VoiceMessageDetailModel::saveAudio()
{
    if (m_services.audio)
        m_services.audio->saveAudio(m_meeting);
}

void VoiceMessageDetailModel::deleteItem()
{
    setConfirmDelete(false);
    if (m_player)
        m_player->stop();
    if (m_services.actions)
        m_services.actions->deleteMeeting(m_meeting.id);
    emit backRequested();
}

void VoiceMessageDetailModel::deleteAudio()
{
    setConfirmDeleteAudio(false);
    if (m_player)
        m_player->stop();
    if (m_services.audio)
        m_services.audio->deleteKeptAudio(m_meeting);
}

void VoiceMessageDetailModel::removeTranslation(const QString& language)
{
    if (m_services.store)
        m_services.store->update(
            m_meeting.id, [&language](Meeting& meeting) { meeting.removeTranslation(language); });
}

void VoiceMessageDetailModel::refreshSentenceStarts()
{
    std::vector<TranscriptTiming::TimedSentence> timed
        = TranscriptTiming::sentences(m_meeting.transcript, m_meeting.duration);
    if (m_player) {
        std::vector<double> starts;
        starts.reserve(timed.size());
        for (const auto& sentence : timed)
            starts.push_back(sentence.start);
        m_player->cursor()->setStarts(std::move(starts));
    }
    m_transcript->setContent(m_meeting.transcript, std::move(timed));
}

void VoiceMessageDetailModel::back()
{
    emit backRequested();
}

} // namespace lumavert
