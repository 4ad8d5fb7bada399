#include "core/history/HistoryWhy.h"

#include "base/Text.h"
#include "base/TranscriptDiff.h"
#include "base/TranslateLanguages.h"
#include "base/WritingStyle.h"

#include <QHash>
#include <QLocale>

#include <map>
#include <mutex>
#include <optional>

namespace lumavert::HistoryWhy {
namespace {

const QString ruleArrow = QStringLiteral(" → ");

QString quoted(const QString& text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// The line of an entry that is not a plain dictation; nothing for any other code.
std::optional<QString> entryKindLine(const QString& code, const QString& spoken, bool& needsText)
{
    needsText = true;
    if (code == QLatin1String("voice_edit") || code == QLatin1String("voice_edit_failed")
        || code == QLatin1String("voice_edit_unchanged"))
        return QStringLiteral("Your instruction: ") + quoted(spoken);
    if (code == QLatin1String("snippet"))
        return QStringLiteral("Snippet ") + quoted(spoken) + QStringLiteral(" expanded");
    if (code == QLatin1String("agent_answer"))
        return QStringLiteral("You asked Lumavert: ") + quoted(spoken)
            + QStringLiteral(" — the answer isn't saved");
    if (code == QLatin1String("agent_edit") || code == QLatin1String("agent_write"))
        return QStringLiteral("What you told Lumavert: ") + quoted(spoken);
    if (code == QLatin1String("agent") || code == QLatin1String("agent_failed")
        || code == QLatin1String("agent_offline") || code == QLatin1String("agent_unchanged"))
        return QStringLiteral("What you told Lumavert: ") + quoted(spoken)
            + QStringLiteral(" — nothing was typed");
    if (code == QLatin1String("instruction"))
        return QStringLiteral("What you told writing tools to do: ") + quoted(spoken)
            + QStringLiteral(" — nothing was typed");
    if (code == QLatin1String("dictated_reply"))
        return QStringLiteral("Your instruction: ") + quoted(spoken)
            + QStringLiteral(" — Lumavert wrote the reply");

    needsText = false;
    if (code == QLatin1String("ask"))
        return QStringLiteral("You asked Lumavert — the answer isn't saved");
    if (code == QLatin1String("ask_offline") || code == QLatin1String("ask_failed"))
        return QStringLiteral("A question for Ask AI that couldn't be heard — it isn't retried");
    if (code == QLatin1String("reply"))
        return QStringLiteral(
            "What you wanted to say in a reply to a voice message — nothing was typed");
    if (code == QLatin1String("reply_offline") || code == QLatin1String("reply_failed"))
        return QStringLiteral(
            "A reply to a voice message that couldn't be heard — it isn't retried");
    if (code == QLatin1String("instruction_offline") || code == QLatin1String("instruction_failed"))
        return QStringLiteral(
            "An instruction for writing tools that couldn't be heard — it isn't retried");
    return std::nullopt;
}

QString onDeviceLine(const QString& model)
{
    const QStringList pieces = model.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString identifier = pieces.isEmpty() ? QString() : pieces.last();
    const QString code = identifier.section(QLatin1Char('_'), 0, 0);
    QString line = QStringLiteral("Typed on your computer while offline, with on-device speech");
    if (!code.isEmpty()) {
        const QLocale locale(code);
        if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage)
            line += QStringLiteral(" (") + QLocale::languageToString(locale.language())
                + QLatin1Char(')');
    }
    return line;
}

QString writtenSide(const QString& rule)
{
    const qsizetype at = rule.lastIndexOf(ruleArrow);
    return Text::lowercased(at < 0 ? rule : rule.mid(at + ruleArrow.size()));
}

bool isPunctuationOrSpace(QChar c)
{
    return c.isSpace() || c.isPunct();
}

QString trimPunctuation(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isPunctuationOrSpace(text.at(start)))
        ++start;
    while (end > start && isPunctuationOrSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString tagLearned(const QString& rule, const QSet<QString>& learnedTerms)
{
    return learnedTerms.contains(writtenSide(rule)) ? rule + QStringLiteral(" (learned)") : rule;
}

QStringList removedWords(
    const QString& spoken, const QString& finished, const QStringList& appliedRules)
{
    QStringList lowerRules;
    for (const QString& rule : appliedRules)
        lowerRules << Text::lowercased(rule);
    QStringList removed;
    for (const TranscriptDiff::Segment& segment : TranscriptDiff::segments(spoken, finished)) {
        if (!segment.isCut)
            continue;
        const QString word = trimPunctuation(segment.text);
        if (word.isEmpty())
            continue;
        const QString heard = Text::lowercased(word) + QStringLiteral(" →");
        const bool fromRule = std::any_of(lowerRules.begin(), lowerRules.end(),
            [&heard](const QString& rule) { return rule.startsWith(heard); });
        if (!fromRule)
            removed << word;
    }
    return removed;
}

int rewordedCount(const QString& spoken, const QString& finished, const QStringList& appliedRules)
{
    QSet<QString> targets;
    for (const QString& rule : appliedRules)
        targets.insert(writtenSide(rule));
    QSet<QString> spokenKeys;
    for (const TranscriptDiff::Token& token : TranscriptDiff::tokens(spoken))
        spokenKeys.insert(token.key);
    int count = 0;
    for (const TranscriptDiff::Token& token : TranscriptDiff::tokens(finished)) {
        if (!token.key.isEmpty() && !spokenKeys.contains(token.key) && !targets.contains(token.key))
            ++count;
    }
    return count;
}

QStringList lines(const SessionMeta& meta, const QSet<QString>& learnedTerms)
{
    const QString spoken = meta.rawTranscript.value_or(QString()).trimmed();
    const QString finished = meta.cleanedTranscript.value_or(QString()).trimmed();

    // An entry that is not a plain dictation says only what it was.
    if (meta.errorCode) {
        bool needsText = false;
        if (auto line = entryKindLine(*meta.errorCode, spoken, needsText)) {
            if (needsText && spoken.isEmpty())
                return {};
            return { *line };
        }
    }

    QStringList out;
    if (meta.onDeviceModel)
        out << onDeviceLine(*meta.onDeviceModel);

    if (meta.matchedStyle) {
        if (auto style = writingStyleFromRaw(*meta.matchedStyle)) {
            const QString place = meta.targetAppName
                ? QStringLiteral("this ") + *meta.targetAppName + QStringLiteral(" chat")
                : QStringLiteral("this chat");
            out << QStringLiteral("Matched how you write in ") + place + QStringLiteral(": ")
                    + title(*style);
        }
    }

    if (meta.sanity == QLatin1String("verbatimRetry"))
        out << QStringLiteral(
            "Re-transcribed word for word — the first try didn't match what you said");
    else if (meta.sanity == QLatin1String("implausible"))
        out << QStringLiteral(
            "The transcription didn't match what you said, so nothing was inserted");

    const QStringList rules = meta.appliedRules.value_or(QStringList());
    const QString forPart
        = meta.targetAppName ? QStringLiteral(" for ") + *meta.targetAppName : QString();
    auto addShortSpelling = [&out, &rules] {
        if (!rules.isEmpty())
            out << QStringLiteral("Spelling from Words: ") + rules.join(QStringLiteral(", "));
    };
    const QString finishing = meta.finishing.value_or(QString());
    const bool organized = finishing.contains(QStringLiteral("organize"));

    if (meta.finishing) {
        if (finishing.contains(QStringLiteral("polish")))
            out << QStringLiteral("Polished") + forPart;
        if (organized && !meta.translatedTo) {
            out << QStringLiteral("Organized as a prompt") + forPart;
            addShortSpelling();
            return out;
        }
    }

    if (meta.translatedTo) {
        const QString language = TranslateLanguages::shortName(*meta.translatedTo);
        if (meta.translation == QLatin1String("done")) {
            out << QStringLiteral("Written in ") + language + forPart
                    + (organized ? QStringLiteral(", organized as a prompt") : QString());
            addShortSpelling();
            return out;
        }
        if (meta.translation == QLatin1String("failed")
            || meta.translation == QLatin1String("timeout"))
            out << QStringLiteral("Couldn't write it in ") + language
                    + QStringLiteral(" — inserted as you said it");
    }

    if (!rules.isEmpty()) {
        QStringList tagged;
        for (const QString& rule : rules)
            tagged << tagLearned(rule, learnedTerms);
        out << QStringLiteral("Spelling from Words: ") + tagged.join(QStringLiteral(", "));
    }

    if (!spoken.isEmpty() && !finished.isEmpty()) {
        const QStringList removed = removedWords(spoken, finished, rules);
        if (!removed.isEmpty()) {
            QStringList shown;
            for (const QString& word : removed.mid(0, 3))
                shown << quoted(word);
            QString line = QStringLiteral("Removed ") + shown.join(QStringLiteral(", "));
            if (removed.size() > 3)
                line += QStringLiteral(" and %1 more").arg(removed.size() - 3);
            out << line;
        }
        const int reworded = rewordedCount(spoken, finished, rules);
        if (reworded > 0)
            out << QStringLiteral("Reworded %1 word%2").arg(reworded).arg(reworded == 1 ? "" : "s");
    }
    return out;
}

bool hasPersianLetter(const QString& text)
{
    static const QSet<char32_t> persianLetters { 0x067E, 0x0686, 0x0698, 0x06AF, 0x06CC, 0x06A9 };
    for (char32_t c : text.toUcs4()) {
        if (persianLetters.contains(c))
            return true;
    }
    return false;
}

std::optional<QString> language(const QString& text, const Recognizer& recognizer)
{
    if (Text::whitespaceWordCount(text) < minimumWords || !recognizer)
        return std::nullopt;
    const std::optional<Hypothesis> top = recognizer(text);
    if (!top || !(top->probability >= minimumProbability))
        return std::nullopt;
    static const QStringList arabicScript { "ar", "fa", "ur", "ps" };
    if (arabicScript.contains(top->code) && hasPersianLetter(text))
        return QStringLiteral("fa");
    return top->code;
}

std::optional<QString> dominantLanguage(const QStringList& texts, const Recognizer& recognizer)
{
    std::map<QString, int> counts; // sorted, so the first of equal counts sorts first
    for (const QString& text : texts) {
        if (auto code = language(text, recognizer))
            ++counts[*code];
    }
    std::optional<QString> best;
    int bestCount = 0;
    for (const auto& [code, count] : counts) {
        if (count > bestCount) {
            best = code;
            bestCount = count;
        }
    }
    return best;
}

std::optional<LanguageTag> languageTag(
    const QString& text, const std::optional<QString>& dominant, const Recognizer& recognizer)
{
    const std::optional<QString> code = language(text, recognizer);
    if (!code || code == dominant)
        return std::nullopt;
    const QLocale locale(*code);
    const bool known = locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage;
    QString name = known ? locale.nativeLanguageName() : QString();
    if (name.isEmpty()) {
        name = *code;
    } else {
        const qsizetype firstUnits = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
        name = locale.toUpper(name.left(firstUnits)) + name.mid(firstUnits);
    }
    return LanguageTag { *code, name, known && locale.textDirection() == Qt::RightToLeft };
}

Recognizer remembering(std::shared_ptr<const LanguageIdentifier> identifier)
{
    struct Answers
    {
        std::mutex mutex;
        QHash<QString, std::optional<Hypothesis>> byText;
    };
    constexpr qsizetype kept = 4096;
    auto answers = std::make_shared<Answers>();
    return [identifier = std::move(identifier), answers](
               const QString& text) -> std::optional<Hypothesis> {
        {
            std::lock_guard lock(answers->mutex);
            if (const auto known = answers->byText.constFind(text);
                known != answers->byText.constEnd())
                return *known;
        }
        std::optional<Hypothesis> best;
        if (identifier) {
            const auto found = identifier->hypotheses(text, 1);
            if (!found.empty())
                best = Hypothesis { found.front().language, found.front().probability };
        }
        std::lock_guard lock(answers->mutex);
        if (answers->byText.size() >= kept)
            answers->byText.clear();
        answers->byText.insert(text, best);
        return best;
    };
}

std::optional<LanguageTag> detect(const QString& text, const std::optional<QString>& usual,
    const Recognizer& recognizer, const QLocale& names)
{
    const std::optional<QString> code = language(text, recognizer);
    if (!code || code == usual)
        return std::nullopt;
    const QString name = TranslateLanguages::nameIn(*code, names);
    const QLocale own(*code);
    const bool known = own.language() != QLocale::C && own.language() != QLocale::AnyLanguage;
    return LanguageTag { *code, name.isEmpty() ? *code : name,
        known && own.textDirection() == Qt::RightToLeft };
}

} // namespace lumavert::HistoryWhy
