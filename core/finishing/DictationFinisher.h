#pragma once

#include "base/TextModel.h"
#include "core/finishing/DictationFinishing.h"
#include "platform/Clock.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Finishes a dictation's transcript with the text model: the clean-up or translation prompt with
// the personal vocabulary and the screen hints the user spoke, the acceptance check, the
// replacement rules, and the organize pause after repeated rejections. Also the word check that
// asks whether dictionary words were misheard. Main thread.
class DictationFinisher final : public DictationFinishing
{
public:
    // One model request: the prompt under an optional system text.
    using Generate = std::function<QCoro::Task<TextModel::Result>(
        QString prompt, std::optional<QString> system, SendScope scope)>;

    // The model that finishes and checks words.
    static inline const QString liteModel = QStringLiteral("gemini-3.5-flash-lite");

    struct Dependencies
    {
        // The finishing model; empty: the lite model from `models`.
        Generate finish;
        // The word-check model; empty: the lite model from `models` with minimal thinking.
        Generate wordCheck;
        // Empty: whether the keyring holds a key.
        std::function<bool()> hasKey;
        // Whether a written word is a correctly spelled ordinary word; empty: the system's word
        // lists, and any word beyond the Latin letters.
        std::function<bool(const QString&)> knownWord;
        Clock* clock = nullptr;
        // Makes the models `finish` and `wordCheck` default to, for each request.
        TextModelFactory models = {};
    };

    static constexpr int vocabularyBudget = 2048;
    static constexpr int wordCheckVocabularyBudget = 4096;

    explicit DictationFinisher(Dependencies dependencies);

    QCoro::Task<FinishResult> finish(
        QString text, FinishingPlan plan, DictationContext context, SendScope scope) override;
    double finishingDeadline(int characters) override { return deadline(characters); }
    bool wordFixNeeded(const QString& text) override;
    QCoro::Task<std::optional<QString>> wordFix(QString text) override;

    // min(20, characters / 150 + 4) seconds.
    static double deadline(int characters);
    // Whether a word holds a scalar beyond U+024F, so a Latin spell checker cannot judge it.
    static bool beyondLatin(const QString& word);

private:
    QStringList wordCheckCandidates(const QString& text, const QStringList& vocabulary) const;

    Dependencies m_dependencies;
    Clock& m_clock;
};

} // namespace lumavert
