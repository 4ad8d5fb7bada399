#include "app/transcribe/TranscribeWork.h"

#include "base/TranslateLanguages.h"
#include "core/foundation/KeychainStore.h"
#include "core/meetings/LanguageTags.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/VoiceMessagePrompts.h"

#include <QPointer>

namespace lumavert {

namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QStringList idTexts(const QSet<QUuid>& ids)
{
    QStringList texts;
    for (const QUuid& id : ids)
        texts.append(idText(id));
    texts.sort();
    return texts;
}

} // namespace

TranscribeWork::TranscribeWork(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.languages)
        m_services.languages = UserLanguages::system();
}

void TranscribeWork::translate(const QString& id, const QString& tag)
{
    const QUuid uuid = QUuid::fromString(id);
    if (!uuid.isNull() && !tag.isEmpty())
        translate(uuid, tag);
}

void TranscribeWork::translate(const QUuid& id, const QString& tag)
{
    const auto meeting = m_services.store.load(id);
    if (!meeting || m_translating.contains(id))
        return;
    m_services.languages->remember(tag);
    if (meeting->savedTranslation(tag))
        return;
    if (!KeychainStore::apiKey()) {
        setProblem(id, translateKeyText);
        return;
    }
    m_translating.insert(id);
    setProblem(id, std::nullopt);
    const QString prompt = VoiceMessagePrompts::translate(
        meeting->messageText(), TranslateLanguages::shortName(tag));
    run(Job::translate, id, prompt, tag);
}

QString TranscribeWork::summaryLanguage(const Meeting& meeting) const
{
    const QStringList preferred = m_services.languages->preferred();
    const QStringList recent = m_services.languages->recent();
    if (meeting.spokenLanguage
        && !LanguageTags::isForeign(meeting.spokenLanguage, preferred, recent))
        return *meeting.spokenLanguage;
    return LanguageTags::defaultTarget(
        meeting.spokenLanguage, LanguageTags::suggestedLanguages(preferred, recent));
}

void TranscribeWork::summarize(const QString& id)
{
    const QUuid uuid = QUuid::fromString(id);
    if (!uuid.isNull())
        summarize(uuid);
}

void TranscribeWork::summarize(const QUuid& id)
{
    const auto meeting = m_services.store.load(id);
    if (!meeting || m_summarizing.contains(id))
        return;
    if (!KeychainStore::apiKey()) {
        setProblem(id, summarizeKeyText);
        return;
    }
    const QString tag = summaryLanguage(*meeting);
    m_summarizing.insert(id);
    setProblem(id, std::nullopt);
    const QString prompt = VoiceMessagePrompts::summarize(
        { meeting->messageText() }, TranslateLanguages::shortName(tag));
    run(Job::summarize, id, prompt, tag);
}

QCoro::Task<void> TranscribeWork::run(Job job, QUuid id, QString prompt, QString tag)
{
    QPointer<TranscribeWork> self(this);
    const MeetingStore store = m_services.store;
    std::shared_ptr<MeetingNotesClient> client = m_services.notesClients->make();
    std::optional<QString> problem;
    if (!client) {
        problem = unreachableText;
    } else {
        const MeetingNotesClient::Result<QString> answer = co_await client->generateText(prompt,
            std::nullopt, requestSeconds, MeetingNotesClient::quickModels(), QStringLiteral("low"));
        const QString cleaned = answer ? VoiceMessagePrompts::parseReply(*answer) : QString();
        if (!answer)
            problem = unreachableText;
        else if (cleaned.trimmed().isEmpty())
            problem = emptyAnswerText;
        else
            // Saved also when the page is gone; an item deleted meanwhile saves nothing.
            store.update(id, [&](Meeting& meeting) {
                if (job == Job::translate)
                    meeting.saveTranslation(cleaned, tag);
                else
                    meeting.setGist(cleaned, tag);
            });
    }
    if (!self)
        co_return;
    (job == Job::translate ? self->m_translating : self->m_summarizing).remove(id);
    if (problem)
        self->m_problems.insert(id, *problem);
    emit self->changed();
}

void TranscribeWork::setProblem(const QUuid& id, const std::optional<QString>& problem)
{
    if (problem)
        m_problems.insert(id, *problem);
    else
        m_problems.remove(id);
    emit changed();
}

QStringList TranscribeWork::translatingTexts() const
{
    return idTexts(m_translating);
}

QStringList TranscribeWork::summarizingTexts() const
{
    return idTexts(m_summarizing);
}

QVariantMap TranscribeWork::problemTexts() const
{
    QVariantMap texts;
    for (auto it = m_problems.cbegin(); it != m_problems.cend(); ++it)
        texts.insert(idText(it.key()), it.value());
    return texts;
}

} // namespace lumavert
