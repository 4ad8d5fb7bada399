#include "platform/fake/FakeLanguageIdentifier.h"

namespace lumavert {

void FakeLanguageIdentifier::setHypotheses(const QString& text, std::vector<Hypothesis> hypotheses)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert(text, std::move(hypotheses));
}

void FakeLanguageIdentifier::setFallback(std::vector<Hypothesis> hypotheses)
{
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(hypotheses);
}

QStringList FakeLanguageIdentifier::askedTexts() const
{
    std::lock_guard lock(m_mutex);
    return m_asked;
}

std::vector<LanguageIdentifier::Hypothesis> FakeLanguageIdentifier::hypotheses(
    const QString& text, int maximum) const
{
    std::lock_guard lock(m_mutex);
    m_asked << text;
    std::vector<Hypothesis> answer = m_answers.value(text, m_fallback);
    if (maximum >= 0 && answer.size() > size_t(maximum))
        answer.resize(size_t(maximum));
    return answer;
}

} // namespace lumavert
