#include "app/ask/LocalAskLibrary.h"

#include "base/HandOver.h"
#include "base/Text.h"
#include "core/history/DraftStore.h"
#include "core/history/HistoryStore.h"
#include "core/meetings/MeetingRoster.h"
#include "core/meetings/MeetingStore.h"
#include "core/meetings/MyNotes.h"

#include <QFuture>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace lumavert {
namespace {

// History rows that are not dictations: answers, replies, instructions and the agent's work.
const QSet<QString>& notDictations()
{
    static const QSet<QString> markers { QStringLiteral("ask"), QStringLiteral("reply"),
        QStringLiteral("instruction"), QStringLiteral("voice_edit_failed"),
        QStringLiteral("voice_edit_unchanged"), QStringLiteral("dictated_reply_failed"),
        QStringLiteral("agent"), QStringLiteral("agent_answer"), QStringLiteral("agent_failed"),
        QStringLiteral("agent_offline"), QStringLiteral("agent_unchanged") };
    return markers;
}

QString englishName(const QString& code)
{
    const QLocale locale(code);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    return QLocale::languageToString(locale.language());
}

QString kindWord(Meeting::Kind kind)
{
    switch (kind) {
    case Meeting::Kind::voiceMessage:
        return QStringLiteral("Voice message");
    case Meeting::Kind::recording:
        return QStringLiteral("Recording");
    case Meeting::Kind::transcript:
        return QStringLiteral("Transcript");
    case Meeting::Kind::meeting:
        break;
    }
    return QStringLiteral("Meeting");
}

// Names the transcript gives its speakers, in order, each once; generic labels are no one.
QStringList speakers(const std::vector<Meeting::Segment>& transcript)
{
    static const QRegularExpression generic(QStringLiteral("^Speaker \\d+$"));
    QStringList names;
    for (const Meeting::Segment& segment : transcript) {
        if (segment.speaker.isEmpty() || generic.match(segment.speaker).hasMatch()
            || names.contains(segment.speaker))
            continue;
        names << segment.speaker;
    }
    return names;
}

} // namespace

LocalAskLibrary::LocalAskLibrary(Services services)
    : m_services(std::move(services))
{
    if (!m_services.clock)
        m_services.clock = &Clock::system();
}

QString LocalAskLibrary::link(const LocalAsk::Document& document)
{
    return QStringLiteral("lumavert-local://") + LocalAsk::rawValue(document.kind)
        + QLatin1Char('/') + document.id;
}

bool LocalAskLibrary::inArabicBlock(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x0600 && c <= 0x06FF)
            return true;
    }
    return false;
}

void LocalAskLibrary::appendSection(
    const QString& heading, const std::optional<QStringList>& items, QStringList& sections)
{
    QStringList kept;
    for (const QString& item : items.value_or(QStringList())) {
        if (!item.isEmpty())
            kept << QStringLiteral("- ") + item;
    }
    if (kept.isEmpty())
        return;
    sections << heading + QStringLiteral(":\n") + kept.join(QLatin1Char('\n'));
}

std::optional<LocalAsk::Document> LocalAskLibrary::draftDocument(const Draft& draft)
{
    if (draft.text.trimmed().isEmpty())
        return std::nullopt;
    LocalAsk::Document document;
    document.id = draft.id.toString(QUuid::WithoutBraces).toUpper();
    document.kind = LocalAsk::Kind::draft;
    const QStringList lines = draft.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    document.title = lines.isEmpty() ? QStringLiteral("Draft")
                                     : Text::graphemePrefix(lines.front(), draftTitleLength);
    document.date = draft.updated;
    document.text = draft.text;
    return document;
}

std::optional<LocalAsk::Document> LocalAskLibrary::dictationDocument(const DictationRecord& record)
{
    if (notDictations().contains(record.errorCode.value_or(QString())))
        return std::nullopt;
    const std::optional<QString> text
        = record.cleanedTranscript ? record.cleanedTranscript : record.rawTranscript;
    if (!text)
        return std::nullopt;
    // Two words say too little to be found by.
    if (text->split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 2)
        return std::nullopt;
    LocalAsk::Document document;
    document.id = record.id;
    document.kind = LocalAsk::Kind::dictation;
    document.title = record.targetAppName.value_or(QStringLiteral("an app"));
    document.date = record.startedAt;
    document.text = *text;
    return document;
}

LocalAsk::Document LocalAskLibrary::meetingDocument(
    const Meeting& meeting, const MeetingStore& store)
{
    QStringList sections;
    if (!meeting.summary.isEmpty())
        sections << meeting.summary;
    appendSection(QStringLiteral("Key points"), meeting.keyPoints, sections);
    appendSection(QStringLiteral("Decisions"), meeting.decisions, sections);
    appendSection(QStringLiteral("Open questions"), meeting.openQuestions, sections);
    appendSection(QStringLiteral("Next steps"), meeting.actionItems, sections);
    for (const Meeting::Topic& topic : meeting.topics.value_or(std::vector<Meeting::Topic> {}))
        appendSection(topic.title, topic.points, sections);
    QStringList own;
    for (const MyNotes::Line& line : store.loadMyNotes(meeting.id).lines)
        own << line.text;
    appendSection(QStringLiteral("The user's own notes"), own, sections);

    QStringList lines;
    for (const Meeting::Segment& segment : meeting.transcript)
        lines << segment.speaker + QStringLiteral(": ") + segment.text;
    const QString transcript = lines.join(QLatin1Char('\n'));

    LocalAsk::Document document;
    document.id = meeting.id.toString(QUuid::WithoutBraces).toUpper();
    const bool transcription = meeting.isTranscription();
    document.kind = transcription ? LocalAsk::Kind::transcription : LocalAsk::Kind::meeting;
    const QString word = kindWord(meeting.kind());
    document.title = meeting.title.isEmpty() ? word : meeting.title;
    document.date = meeting.startedAt;
    document.text = (QStringList { document.title } + sections + QStringList { transcript })
                        .join(QLatin1Char('\n'));
    document.notes = sections.join(QStringLiteral("\n\n"));
    document.transcript = transcript;
    document.duration = meeting.duration;
    if (meeting.attendees && !meeting.attendees->isEmpty()) {
        document.people = *meeting.attendees;
    } else if (const auto roster = store.roster(meeting.id); roster && !roster->people.isEmpty()) {
        document.people = roster->people;
    } else {
        document.people = speakers(meeting.transcript);
    }
    if (transcription)
        document.label = word;
    return document;
}

std::vector<LocalAsk::Document> LocalAskLibrary::loadDocuments(
    const QSet<LocalAsk::Kind>& kinds) const
{
    std::vector<LocalAsk::Document> documents;
    if (kinds.contains(LocalAsk::Kind::draft)) {
        const DraftStore drafts = m_services.draftsFolder.isEmpty()
            ? DraftStore()
            : DraftStore(m_services.draftsFolder);
        for (const Draft& draft : drafts.loadAll()) {
            if (auto document = draftDocument(draft))
                documents.push_back(std::move(*document));
        }
    }
    if (kinds.contains(LocalAsk::Kind::meeting) || kinds.contains(LocalAsk::Kind::transcription)) {
        const MeetingStore meetings = m_services.meetingsFolder.isEmpty()
            ? MeetingStore()
            : MeetingStore(m_services.meetingsFolder);
        for (const Meeting& meeting : meetings.loadAll()) {
            // Recording, processing or failed: nothing to search yet.
            if (meeting.status.value != Meeting::Status::Case::ready)
                continue;
            const LocalAsk::Kind kind = meeting.isTranscription() ? LocalAsk::Kind::transcription
                                                                  : LocalAsk::Kind::meeting;
            if (kinds.contains(kind))
                documents.push_back(meetingDocument(meeting, meetings));
        }
    }
    // The application's one connection: a second one would migrate the file under the writer.
    if (kinds.contains(LocalAsk::Kind::dictation) && m_services.history) {
        for (const DictationRecord& record :
            m_services.history->visibleRecords(std::nullopt, dictationLimit)) {
            if (auto document = dictationDocument(record))
                documents.push_back(std::move(*document));
        }
    }
    return documents;
}

QStringList LocalAskLibrary::noteLanguages(const std::vector<LocalAsk::Document>& documents) const
{
    QHash<QString, int> counts;
    const int sampled = std::min(int(documents.size()), languageSampleDocuments);
    for (int i = 0; i < sampled; ++i) {
        const LocalAsk::Document& document = documents[size_t(i)];
        const QString sample = Text::graphemePrefix(
            document.title + QLatin1Char('\n') + (document.notes ? *document.notes : document.text),
            languageSampleLength);
        QString name;
        if (inArabicBlock(sample)) {
            static const QRegularExpression persian(QStringLiteral("[\u067E\u0686\u0698\u06AF]"));
            name = sample.contains(persian) ? QStringLiteral("Persian") : QStringLiteral("Arabic");
        } else if (m_services.languages) {
            const auto found = m_services.languages->hypotheses(sample, 1);
            if (!found.empty())
                name = englishName(found.front().language);
        }
        if (!name.isEmpty())
            ++counts[name];
    }
    int total = 0;
    for (const int count : counts)
        total += count;
    if (total < 2)
        total = 1;
    std::vector<std::pair<QString, int>> ranked(counts.keyValueBegin(), counts.keyValueEnd());
    std::stable_sort(ranked.begin(), ranked.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList names;
    for (const auto& [name, count] : ranked) {
        if (count * 10 >= total && names.size() < 3)
            names << name;
    }
    return names;
}

QCoro::Task<LocalAskLibrary::Result> LocalAskLibrary::answer(QString question,
    QSet<LocalAsk::Kind> kinds, std::optional<LocalAsk::Plan> plan, bool answerWhenEmpty,
    std::optional<QString> conversation, SendScope send, CancelToken cancel)
{
    // The frame keeps what it uses: the caller may let go of the library meanwhile.
    const Services services = m_services;
    const QDateTime now = services.clock->now();
    const QUrl endpoint = services.account ? services.account->endpoint() : QUrl();
    const LocalAskLibrary reader(services);
    QFuture<std::vector<LocalAsk::Document>> reading
        = runInPool([reader, kinds] { return reader.loadDocuments(kinds); });
    const std::vector<LocalAsk::Document> documents = co_await reading;
    if (cancel.isCancelled())
        co_return tl::unexpected(GeminiClient::Failure::cancelled());
    if (!services.gemini)
        co_return tl::unexpected(
            GeminiClient::Failure(TranscriptionError::network(QStringLiteral("no client"))));

    LocalAsk::Plan used;
    if (plan && !plan->terms.isEmpty()) {
        used = *plan;
    } else {
        const QString prompt
            = LocalAsk::planPrompt(question, now, conversation, reader.noteLanguages(documents));
        QCoro::Task<GeminiClient::Result<GeminiClient::Generated>> planning
            = services.gemini->generateText(prompt, planModel, endpoint, planTimeoutSeconds,
                std::nullopt, {}, QStringLiteral("minimal"), GeminiClient::Call(send, cancel));
        const auto planned = co_await std::move(planning);
        if (!planned)
            co_return tl::unexpected(planned.error());
        used = LocalAsk::parsePlan(planned->text, question);
    }

    // Scoring thousands of documents takes a while: never on the caller's (main) thread.
    QFuture<LocalAsk::Gathered> gathering = runInPool(
        [documents, used, now] { return LocalAsk::gather(documents, used, hitLimit, now); });
    const LocalAsk::Gathered gathered = co_await gathering;
    if (cancel.isCancelled())
        co_return tl::unexpected(GeminiClient::Failure::cancelled());
    if (gathered.hits.empty()) {
        if (!answerWhenEmpty)
            co_return std::optional<AskAnswer>();
        AskAnswer empty;
        empty.text = documents.empty()
            ? QStringLiteral("There's nothing on this computer to search yet: no drafts, meeting "
                             "notes or dictations.")
            : QStringLiteral(
                "I couldn't find anything about that in your drafts, meetings or dictations.");
        co_return std::optional(empty);
    }

    QStringList names
        = services.account ? services.account->vocabulary(vocabularyBudget, now) : QStringList();
    for (const LocalAsk::Hit& hit : gathered.hits) {
        for (const QString& person : hit.document.people) {
            if (!names.contains(person))
                names << person;
        }
    }
    names = names.mid(0, nameLimit);

    const QString prompt = LocalAsk::answerPrompt(
        question, gathered.hits, gathered.wholeDates, now, conversation, names);
    QCoro::Task<GeminiClient::Result<GeminiClient::Generated>> answering
        = services.gemini->generateText(prompt, answerModel, endpoint, answerTimeoutSeconds,
            std::nullopt, {}, std::nullopt, GeminiClient::Call(send, cancel));
    const auto answered = co_await std::move(answering);
    if (!answered)
        co_return tl::unexpected(answered.error());
    const QString reply = answered->text.trimmed();

    AskAnswer result;
    result.text = LocalAsk::cleanAnswer(reply);
    result.heading = used.title;
    for (const LocalAsk::Hit& hit :
        LocalAsk::citedHits(reply, gathered.hits, gathered.wholeDates)) {
        const QUrl url(link(hit.document), QUrl::StrictMode);
        if (!url.isValid())
            continue;
        result.sources.push_back({ LocalAsk::caption(hit.document, now, QLocale::system()), url });
    }
    co_return std::optional(result);
}

} // namespace lumavert
