#include "core/finishing/LearningLedger.h"

#include <QSet>

#include <algorithm>

namespace lumavert {
namespace {

const QString rejectedKey = QStringLiteral("learnedWordsRejected");

} // namespace

bool LearningLedger::isRejected(const QString& word) const
{
    return defaults->stringArray(rejectedKey).value_or(QStringList {}).contains(word.toLower());
}

void LearningLedger::reject(const QString& word) const
{
    const QStringList stored = defaults->stringArray(rejectedKey).value_or(QStringList {});
    QSet<QString> set(stored.begin(), stored.end());
    set.insert(word.toLower());
    QStringList sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    defaults->set(rejectedKey, sorted);
}

void LearningLedger::unreject(const QString& word) const
{
    QStringList stored = defaults->stringArray(rejectedKey).value_or(QStringList {});
    stored.removeAll(word.toLower());
    defaults->set(rejectedKey, stored);
}

} // namespace lumavert
