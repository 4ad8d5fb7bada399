#include "core/finishing/DictationFinisher.h"

#include "base/ContextHints.h"
#include "base/Log.h"
#include "base/ReplacementEngine.h"
#include "core/finishing/FinishedTextAcceptance.h"
#include "core/finishing/FinishingPrompts.h"
#include "core/finishing/OrdinaryWords.h"
#include "core/finishing/WordFix.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"

#include <QRegularExpression>

#include <algorithm>

namespace lumavert {
namespace {

bool storedKey()
{
    const auto key = KeychainStore::apiKey();
    return key && !key->isEmpty();
}

// A model made for each request, so a changed endpoint or key counts from the next one.
DictationFinisher::Generate modelFrom(TextModelFactory models, std::optional<QString> thinking)
{
    return [models = std::move(models), thinking](QString prompt, std::optional<QString> system,
               SendScope scope) -> QCoro::Task<TextModel::Result> {
        const std::shared_ptr<TextModel> model
            = models ? models(DictationFinisher::liteModel, thinking) : nullptr;
        if (!model)
            co_return tl::make_unexpected(WritingToolsError(WritingToolsError::Case::unavailable));
        TextModel::Call call(scope);
        call.system = std::move(system);
        auto asking = model->generate(prompt, std::move(call));
        co_return co_await std::move(asking);
    };
}

bool hasIdentifierMark(const QString& term)
{
    return term.contains(QLatin1Char('.')) || term.contains(QLatin1Char('_'))
        || term.contains(QLatin1Char('/'));
}

int wordCount(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return int(text.split(space, Qt::SkipEmptyParts).size());
}

} // namespace

DictationFinisher::DictationFinisher(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
{
    if (!m_dependencies.finish)
        m_dependencies.finish = modelFrom(m_dependencies.models, std::nullopt);
    if (!m_dependencies.wordCheck)
        m_dependencies.wordCheck = modelFrom(m_dependencies.models, QStringLiteral("minimal"));
    if (!m_dependencies.hasKey)
        m_dependencies.hasKey = storedKey;
    if (!m_dependencies.knownWord)
        m_dependencies.knownWord = [](const QString& word) {
            if (beyondLatin(word))
                return true;
            OrdinaryWords::shared().load();
            return OrdinaryWords::shared().contains(word.toLower());
        };
}

double DictationFinisher::deadline(int characters)
{
    return std::min(20.0, double(std::max(0, characters)) / 150.0 + 4.0);
}

bool DictationFinisher::beyondLatin(const QString& word)
{
    const auto scalars = word.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](char32_t c) { return c > 0x024F; });
}

QCoro::Task<FinishResult> DictationFinisher::finish(
    QString text, FinishingPlan plan, DictationContext context, SendScope scope)
{
    const QDateTime now = m_clock.now();
    const QStringList vocabulary = DictionaryStore::vocabularyTerms(vocabularyBudget, now);
    const QStringList mentioned = ContextHints::heard(context.hints, text);

    QStringList identifiers;
    for (const QString& term : mentioned + vocabulary)
        if (hasIdentifierMark(term) && !identifiers.contains(term))
            identifiers.append(term);
    const QStringList terms = vocabulary + mentioned;
    QList<OutputLanguage::SpellingPair> spellings;
    for (const DictionaryEntry& entry : DictionaryStore::entries())
        if (entry.hasMisspelling())
            spellings.append({ *entry.misspelling, entry.term });

    const QString prompt = Finishing::prompt(text, plan, identifiers, terms, spellings);
    const auto reply
        = co_await m_dependencies.finish(prompt, Finishing::systemInstruction(plan), scope);
    if (!reply)
        co_return FinishResult::failed(reply.error().message());

    if (const auto accepted = Finishing::accept(*reply, text, plan))
        co_return FinishResult::finished(
            ReplacementEngine::apply(DictionaryStore::replacementRules(), *accepted));

    // A translation that misses says nothing about whether organizing works.
    if (plan.organize && !plan.translateTo) {
        const qint64 trips = SettingsStore().recordOrganizeTrip(m_clock.now());
        if (trips >= 3)
            qCCritical(Log::transcription) << "organizing rejected 3 times in 24h — paused for now";
    }
    co_return FinishResult::failed(QStringLiteral("rejected"));
}

QStringList DictationFinisher::wordCheckCandidates(
    const QString& text, const QStringList& vocabulary) const
{
    return WordFix::candidates(text, vocabulary, m_dependencies.knownWord);
}

bool DictationFinisher::wordFixNeeded(const QString& text)
{
    const QStringList vocabulary
        = DictionaryStore::vocabularyTerms(wordCheckVocabularyBudget, m_clock.now());
    return WordFix::hasCandidates(text, vocabulary, m_dependencies.knownWord);
}

QCoro::Task<std::optional<QString>> DictationFinisher::wordFix(QString text)
{
    const QStringList vocabulary
        = DictionaryStore::vocabularyTerms(wordCheckVocabularyBudget, m_clock.now());
    const QStringList candidates = wordCheckCandidates(text, vocabulary);
    if (candidates.isEmpty() || !m_dependencies.hasKey())
        co_return std::nullopt;

    SendContext send(QStringLiteral("word check"));
    send.textWords = wordCount(text);
    send.vocabularyTerms = int(vocabulary.size());
    const auto reply = co_await m_dependencies.wordCheck(
        WordFix::prompt(text, vocabulary, candidates), std::nullopt, SendScope({}, send));
    if (!reply)
        co_return std::nullopt;
    co_return WordFix::applyReply(
        *reply, text, vocabulary, QSet<QString>(candidates.begin(), candidates.end()));
}

} // namespace lumavert
