#include "core/meetings/MeetingNotes.h"

#include "base/Text.h"
#include "base/TranslateLanguages.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/PieceRequest.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace lumavert {
namespace {

// clang-format off
const QString kTask0 = QStringLiteral("You are writing the notes someone will read instead of listening to this meeting again. Return JSON only, matching the schema.");
const QString kTaskWhat = QStringLiteral("What to write:");
const QString kTaskDecisions = QStringLiteral("- decisions: only what the people agreed or settled in this meeting. Empty if nothing was decided. Never list an option, an assumption or a proposal as a decision; an agreement from before that someone recalls is background for the topics.");
const QString kTaskOpen = QStringLiteral("- openQuestions: the choices and questions still open, each with what it depends on or what each option leads to.");
const QString kTaskActions = QStringLiteral("- actionItems: every task someone took on or was asked to do, including \"I'll ask…\", \"I'll add…\", \"let me check…\", \"I'll send it to you\", \"I'll think about it\", and agreeing to meet again. owner: who will do it, as the transcript labels them (\"You\" is the person recording); a task is You's only when You (not the other person) committed to it; \"\" only when nobody is clear. Put any deadline in the task.");
const QString kTaskSummary = QStringLiteral("- summary: 2–4 sentences: what the meeting was for, where things stand, and the outcome — what was decided, or plainly that nothing was decided yet and what it waits on.");
const QString kTaskTitle = QStringLiteral("- title: short and specific (max 8 words).");
const QString kTaskRules = QStringLiteral("Rules:");
const QString kRule0 = QStringLiteral("- Use only what the transcript says. Never invent people, numbers, dates or decisions.");
const QString kRule1 = QStringLiteral("- Keep every number with its unit, what it belongs to, and the condition it depends on (for example \"at 7%: 459k owed at the end of 2025\"); when a figure differs by scenario, give each scenario its own figure. Never join two numbers into one claim the transcript doesn't make. Copy numbers as said: don't round, convert or add them up unless the speakers did. A figure given as an example (\"say it's 300k\") is an example, never a fact.");
const QString kRule2 = QStringLiteral("- The transcript is speech-to-text. Its words are more reliable than its speaker labels, which can swap who said what for a stretch: when the words make clear who is speaking or who owns a task, follow the words. Fix obvious mishearings of names and terms from context; never guess a number.");
const QString kRule3 = QStringLiteral("- The reader is the person who recorded (\"You\"). In the summary, points, decisions, questions and tasks, never write the English label \"You\" inside a sentence in another language: use that language's word for \"you\" (Persian «شما», German \"du\"/\"Sie\"…): «فایلها را برای شما میفرستد», never «برای You». Owners stay labels. Name other people as the transcript does.");
const QString kRule4 = QStringLiteral("- Copy a speaker label such as \"Speaker 1\" exactly as written, in English with its digit, even inside a sentence in another language: «Speaker 1 پیشنهاد داد», never «اسپیکر ۱». The reader puts the person's name in its place later.");
const QString kRule5 = QStringLiteral("- Before answering, check each number, owner and decision against the transcript.");
const QString kOwnNotes = QStringLiteral("The person also took their own notes during the meeting, each with the time it was written. Use them as the outline: every point they wrote must appear in the topics or key points, filled in with what was actually said around that time. Never contradict them, and don't invent anything they hint at that the transcript doesn't support.");
const QString kReview0 = QStringLiteral("Below are a meeting's transcript and a first draft of its notes (JSON). Check the draft against the transcript and return the corrected, complete notes as JSON in the same schema.");
const QString kReview1 = QStringLiteral("- Every number: right figure, unit, what it belongs to and the condition it depends on; an example is not a fact.");
const QString kReview2 = QStringLiteral("- Every decision: really settled in this meeting? If not, move it to open questions or the topics.");
const QString kReview3 = QStringLiteral("- Every action item: is the owner the person who committed to it? Add any commitment the draft missed (asking someone, sending or sharing something, adding to a document, thinking it over, meeting again).");
const QString kReview4 = QStringLiteral("- Add important facts, figures and open questions the draft missed; cut anything the transcript doesn't support.");
const QString kReview5 = QStringLiteral("- Speaker labels such as \"Speaker 1\" stay exactly as written, in English with their digit, inside any language.");
const QString kReview6 = QStringLiteral("Keep what is right as it is, the same language and style, and the topics in order.");
const QString kAudio0 = QStringLiteral("You are writing notes for a meeting from its audio recording.");
const QString kAudio1 = QStringLiteral("Return JSON only, matching the schema: a short specific title (max 8 words), a summary of 3–6 sentences covering what was discussed and decided, key points (3–7 short lines: the main topics, decisions and numbers), next steps as action items (each \"Owner: task\", owner \"Someone\" if unclear; empty if none), and the full transcript as segments in order, each starting at \"MM:SS\".");
const QString kAudio2 = QStringLiteral("Write the title, summary and action items in the language the meeting was held in (the language most of the conversation uses), not in English unless the meeting was in English.");
const QString kAudio3 = QStringLiteral("Transcript rules: write what was said, cleaned of filler words, in the language spoken. Never translate. Never invent content that is not in the audio.");
const QString kAudioOwnNotes = QStringLiteral("The person also took their own notes during the meeting, each with the time it was written. Use them as the outline: every point they wrote must appear in the summary or key points, filled in with what was actually said around that time. Never contradict them, and don't invent anything they hint at that the audio doesn't support.");
// clang-format on

const QString kBlank = QStringLiteral("\n\n");

QString topicsLine(int topics)
{
    return QStringLiteral("- topics: the discussion in order, one entry per subject (about ")
        + QString::number(topics)
        + QStringLiteral(" for this meeting, more if it covered more), each with a short "
                         "heading, when it starts (\"MM:SS\", from the transcript's times) and "
                         "2–6 bullet points that keep the substance: the figures, the reasons, "
                         "who said what, and the options weighed.");
}

QString keyPointsLine(int low, int high)
{
    return QStringLiteral("- keyPoints: the ") + QString::number(low) + QChar(0x2013)
        + QString::number(high)
        + QStringLiteral(" takeaways someone must know: the most important facts, numbers and "
                         "conclusions.");
}

QString termsLine(const QString& lead, const QStringList& vocabulary)
{
    QStringList terms;
    for (const QString& term : vocabulary.mid(0, MeetingNotes::maxTerms))
        terms << PieceRequest::promptTerm(term);
    return lead + terms.join(QStringLiteral(", "));
}

QString transcriptBlock(const std::vector<Meeting::Segment>& transcript)
{
    return QStringLiteral("Transcript:\n") + MeetingTranscript::textLines(transcript).join(u'\n');
}

QJsonObject typed(const char* type)
{
    return { { QStringLiteral("type"), QString::fromLatin1(type) } };
}

QJsonObject arrayOf(const QJsonObject& items)
{
    return { { QStringLiteral("type"), QStringLiteral("ARRAY") },
        { QStringLiteral("items"), items } };
}

QJsonArray names(std::initializer_list<const char*> list)
{
    QJsonArray array;
    for (const char* name : list)
        array.append(QString::fromLatin1(name));
    return array;
}

const QStringList& sectionsOf(MeetingNotes::Part part)
{
    static const QStringList main { QStringLiteral("decisions"), QStringLiteral("openQuestions"),
        QStringLiteral("actionItems"), QStringLiteral("keyPoints"), QStringLiteral("summary"),
        QStringLiteral("title") };
    static const QStringList topics { QStringLiteral("topics") };
    static const QStringList all = topics + main;
    switch (part) {
    case MeetingNotes::Part::main:
        return main;
    case MeetingNotes::Part::topics:
        return topics;
    case MeetingNotes::Part::all:
        break;
    }
    return all;
}

QJsonArray keeping(const QJsonArray& list, const QStringList& kept)
{
    QJsonArray result;
    for (const QJsonValue& value : list) {
        if (kept.contains(value.toString()))
            result.append(value);
    }
    return result;
}

std::optional<QString> actionItem(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QString task = object.value(QStringLiteral("task")).toString().trimmed();
    if (task.isEmpty())
        return std::nullopt;
    const QString owner = object.value(QStringLiteral("owner")).toString().trimmed();
    static const QStringList nobody { QStringLiteral("someone"), QStringLiteral("unknown"),
        QStringLiteral("nobody"), QStringLiteral("n/a") };
    if (owner.isEmpty() || nobody.contains(owner.toLower()))
        return task;
    return owner + QStringLiteral(": ") + task;
}

std::optional<Meeting::Topic> topic(const QJsonObject& object)
{
    Meeting::Topic result;
    result.title = object.value(QStringLiteral("title")).toString().trimmed();
    result.points = MeetingTranscript::stringList(object.value(QStringLiteral("points")));
    result.start = MeetingTranscript::seconds(object.value(QStringLiteral("start")));
    if (result.title.isEmpty() && result.points.isEmpty())
        return std::nullopt;
    return result;
}

// An array whose every element is an object; anything else counts as empty.
std::vector<QJsonObject> objects(const QJsonValue& value)
{
    std::vector<QJsonObject> list;
    if (!value.isArray())
        return list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject())
            return {};
        list.push_back(item.toObject());
    }
    return list;
}

QString ownNotesBlock(const QString& lead, const MyNotes& notes)
{
    return lead + u'\n' + notes.timedLines().join(u'\n');
}

} // namespace

QString MeetingNotes::languageLine(const std::optional<QString>& language)
{
    if (!language || language->isEmpty())
        return QStringLiteral("Write the notes in the language most of the meeting was held in. "
                              "Keep owners as the transcript labels people (\"You\", \"Speaker "
                              "1\", a name).");
    return QStringLiteral("Write the notes in ") + TranslateLanguages::displayName(*language)
        + QStringLiteral(", whatever language the meeting was held in. Keep names, numbers and "
                         "quoted terms as they are, and owners as the transcript labels people.");
}

std::optional<QString> MeetingNotes::instruction(Part part)
{
    switch (part) {
    case Part::main:
        return QStringLiteral("This request writes every section except topics, which another "
                              "request writes from the same transcript. Return no topics.");
    case Part::topics:
        return QStringLiteral("This request writes only the topics (the discussion in order); "
                              "another request writes the other sections from the same "
                              "transcript.");
    case Part::all:
        break;
    }
    return std::nullopt;
}

QString MeetingNotes::prompt(const std::vector<Meeting::Segment>& transcript,
    const MyNotes& myNotes, const std::optional<QString>& language, const QStringList& vocabulary,
    const QStringList& people, int minutes)
{
    const int topics = minutes < 16 ? 2 : minutes / 8;
    const int extra = minutes < 16 ? 0 : (minutes - 30) / 15;
    QStringList blocks;
    blocks << QStringList { kTask0, QString(), kTaskWhat, topicsLine(topics), kTaskDecisions,
        kTaskOpen, kTaskActions, keyPointsLine(extra + 3, extra + 7), kTaskSummary, kTaskTitle,
        QString(), kTaskRules, kRule0, kRule1, kRule2, kRule3, kRule4, kRule5 }
                  .join(u'\n');
    blocks << languageLine(language);
    if (!myNotes.isBlank())
        blocks << ownNotesBlock(kOwnNotes, myNotes);
    QStringList invited;
    for (const QString& person : people) {
        if (!person.isEmpty() && invited.size() < maxPeople)
            invited << person;
    }
    if (!invited.isEmpty())
        blocks << QStringLiteral("People invited: ") + invited.join(QStringLiteral(", "));
    if (!vocabulary.isEmpty())
        blocks << termsLine(
            QStringLiteral("Spell these names and terms exactly like this: "), vocabulary);
    blocks << transcriptBlock(transcript);
    return blocks.join(kBlank);
}

QString MeetingNotes::reviewPrompt(const std::vector<Meeting::Segment>& transcript,
    const QString& draft, const std::optional<QString>& language)
{
    return QStringList {
        QStringList { kReview0, kReview1, kReview2, kReview3, kReview4, kReview5, kReview6 }.join(
            u'\n'),
        languageLine(language),
        QStringLiteral("Draft notes:\n") + draft,
        transcriptBlock(transcript),
    }
        .join(kBlank);
}

QString MeetingNotes::audioPrompt(
    bool withYou, const QStringList& vocabulary, const MyNotes& myNotes)
{
    QStringList blocks;
    blocks << QStringList { kAudio0, kAudio1, kAudio2, kAudio3 }.join(u'\n');
    blocks << (withYou ? QStringLiteral("Speakers: the person recording is \"You\". Label other "
                                        "voices \"Speaker 1\", \"Speaker 2\", … consistently, or "
                                        "by name once someone is clearly named.")
                       : QStringLiteral("Speakers: label voices \"Speaker 1\", \"Speaker 2\", …, "
                                        "or by name once someone is clearly named."));
    if (!myNotes.isBlank())
        blocks << ownNotesBlock(kAudioOwnNotes, myNotes);
    if (!vocabulary.isEmpty())
        blocks << termsLine(
            QStringLiteral("Spell these names and terms exactly like this when you hear them: "),
            vocabulary);
    return blocks.join(kBlank);
}

QJsonObject MeetingNotes::schema()
{
    const QJsonObject topic {
        { QStringLiteral("type"), QStringLiteral("OBJECT") },
        { QStringLiteral("properties"),
            QJsonObject {
                { QStringLiteral("title"), typed("STRING") },
                { QStringLiteral("start"),
                    QJsonObject { { QStringLiteral("type"), QStringLiteral("STRING") },
                        { QStringLiteral("description"), QStringLiteral("MM:SS") } } },
                { QStringLiteral("points"), arrayOf(typed("STRING")) },
            } },
        { QStringLiteral("required"), names({ "title", "points" }) },
        { QStringLiteral("propertyOrdering"), names({ "title", "start", "points" }) },
    };
    const QJsonObject action {
        { QStringLiteral("type"), QStringLiteral("OBJECT") },
        { QStringLiteral("properties"),
            QJsonObject { { QStringLiteral("owner"), typed("STRING") },
                { QStringLiteral("task"), typed("STRING") } } },
        { QStringLiteral("required"), names({ "owner", "task" }) },
        { QStringLiteral("propertyOrdering"), names({ "owner", "task" }) },
    };
    const QJsonArray order = names(
        { "topics", "decisions", "openQuestions", "actionItems", "keyPoints", "summary", "title" });
    return {
        { QStringLiteral("type"), QStringLiteral("OBJECT") },
        { QStringLiteral("properties"),
            QJsonObject {
                { QStringLiteral("topics"), arrayOf(topic) },
                { QStringLiteral("decisions"), arrayOf(typed("STRING")) },
                { QStringLiteral("openQuestions"), arrayOf(typed("STRING")) },
                { QStringLiteral("actionItems"), arrayOf(action) },
                { QStringLiteral("keyPoints"), arrayOf(typed("STRING")) },
                { QStringLiteral("summary"), typed("STRING") },
                { QStringLiteral("title"), typed("STRING") },
            } },
        { QStringLiteral("required"), order },
        { QStringLiteral("propertyOrdering"), order },
    };
}

QJsonObject MeetingNotes::partSchema(Part part)
{
    QJsonObject full = schema();
    const QStringList& kept = sectionsOf(part);
    QJsonObject properties = full.value(QStringLiteral("properties")).toObject();
    for (const QString& key : properties.keys()) {
        if (!kept.contains(key))
            properties.remove(key);
    }
    full.insert(QStringLiteral("properties"), properties);
    for (const QString& key : { QStringLiteral("required"), QStringLiteral("propertyOrdering") })
        full.insert(key, keeping(full.value(key).toArray(), kept));
    return full;
}

QJsonObject MeetingNotes::audioSchema()
{
    const QJsonObject segment {
        { QStringLiteral("type"), QStringLiteral("OBJECT") },
        { QStringLiteral("properties"),
            QJsonObject {
                { QStringLiteral("speaker"), typed("STRING") },
                { QStringLiteral("text"), typed("STRING") },
                { QStringLiteral("start"),
                    QJsonObject { { QStringLiteral("type"), QStringLiteral("STRING") },
                        { QStringLiteral("description"),
                            QStringLiteral("MM:SS from the start") } } },
            } },
        { QStringLiteral("required"), names({ "speaker", "text" }) },
    };
    return {
        { QStringLiteral("type"), QStringLiteral("OBJECT") },
        { QStringLiteral("properties"),
            QJsonObject {
                { QStringLiteral("title"), typed("STRING") },
                { QStringLiteral("summary"), typed("STRING") },
                { QStringLiteral("actionItems"), arrayOf(typed("STRING")) },
                { QStringLiteral("keyPoints"), arrayOf(typed("STRING")) },
                { QStringLiteral("transcript"), arrayOf(segment) },
            } },
        { QStringLiteral("required"), names({ "title", "summary", "actionItems", "transcript" }) },
    };
}

std::optional<MeetingNotes::Result> MeetingNotes::parse(const QString& text)
{
    const auto object = MeetingTranscript::jsonObject(text);
    if (!object)
        return std::nullopt;
    Result result;
    result.summary = object->value(QStringLiteral("summary")).toString().trimmed();
    if (result.summary.isEmpty())
        return std::nullopt;
    for (const QJsonValue& item : object->value(QStringLiteral("actionItems")).toArray()) {
        if (auto read = actionItem(item)) {
            const QString trimmed = read->trimmed();
            if (!trimmed.isEmpty())
                result.actionItems << trimmed;
        }
    }
    for (const QJsonObject& item : objects(object->value(QStringLiteral("topics")))) {
        if (auto read = topic(item))
            result.topics.push_back(std::move(*read));
    }
    result.title = object->value(QStringLiteral("title")).toString().trimmed();
    result.keyPoints = MeetingTranscript::stringList(object->value(QStringLiteral("keyPoints")));
    result.decisions = MeetingTranscript::stringList(object->value(QStringLiteral("decisions")));
    result.openQuestions
        = MeetingTranscript::stringList(object->value(QStringLiteral("openQuestions")));
    result.json = text;
    return result;
}

std::optional<MeetingNotes::Result> MeetingNotes::parseAudio(const QString& text)
{
    const auto object = MeetingTranscript::jsonObject(text);
    if (!object)
        return std::nullopt;
    Result result;
    for (const QJsonObject& item : objects(object->value(QStringLiteral("transcript")))) {
        const QString line = item.value(QStringLiteral("text")).toString().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonValue speaker = item.value(QStringLiteral("speaker"));
        const QString label = speaker.isString() && !speaker.toString().isEmpty()
            ? speaker.toString()
            : QStringLiteral("Speaker");
        result.transcript.push_back(
            { label, line, MeetingTranscript::seconds(item.value(QStringLiteral("start"))) });
    }
    result.summary = object->value(QStringLiteral("summary")).toString().trimmed();
    if (result.summary.isEmpty() && result.transcript.empty())
        return std::nullopt;
    result.actionItems
        = MeetingTranscript::stringList(object->value(QStringLiteral("actionItems")));
    result.keyPoints = MeetingTranscript::stringList(object->value(QStringLiteral("keyPoints")));
    result.title = object->value(QStringLiteral("title")).toString().trimmed();
    return result;
}

std::optional<QString> MeetingNotes::mergeSplitAnswers(const QString& main, const QString& topics)
{
    auto merged = MeetingTranscript::jsonObject(main);
    if (!merged)
        return std::nullopt;
    QJsonValue discussion = QJsonArray();
    if (const auto other = MeetingTranscript::jsonObject(topics);
        other && other->contains(QStringLiteral("topics")))
        discussion = other->value(QStringLiteral("topics"));
    merged->insert(QStringLiteral("topics"), discussion);
    // QJsonObject keeps its keys sorted, so the compact text has them in order.
    return QString::fromUtf8(QJsonDocument(*merged).toJson(QJsonDocument::Compact));
}

} // namespace lumavert
