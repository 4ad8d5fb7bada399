#pragma once

#include "platform/LanguageIdentifier.h"

#include <QHash>
#include <QStringList>

#include <mutex>

namespace lumavert {

// Answers from a table of texts; any other text gets the fallback answer. Records every text it
// was asked about.
class FakeLanguageIdentifier final : public LanguageIdentifier
{
public:
    void setHypotheses(const QString& text, std::vector<Hypothesis> hypotheses);
    void setFallback(std::vector<Hypothesis> hypotheses);
    QStringList askedTexts() const;

    std::vector<Hypothesis> hypotheses(const QString& text, int maximum) const override;

private:
    mutable std::mutex m_mutex;
    QHash<QString, std::vector<Hypothesis>> m_answers;
    std::vector<Hypothesis> m_fallback;
    mutable QStringList m_asked;
};

} // namespace lumavert
