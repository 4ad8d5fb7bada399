#include "core/finishing/CorrectionLearner.h"

#include "core/foundation/Text.h"

#include <algorithm>
#include <vector>

namespace lumavert::CorrectionLearner {

double similarity(const QString& a, const QString& b)
{
    const QStringList x = Text::graphemes(a);
    const QStringList y = Text::graphemes(b);
    const qsizetype longer = std::max(x.size(), y.size());
    if (longer == 0)
        return 1.0;
    // Two rows of the Levenshtein table are enough for the distance.
    std::vector<qsizetype> previous(y.size() + 1), current(y.size() + 1);
    for (qsizetype j = 0; j <= y.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= x.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const qsizetype substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[j] = std::min({ substitution, previous[j] + 1, current[j - 1] + 1 });
        }
        std::swap(previous, current);
    }
    return 1.0 - double(previous[y.size()]) / double(longer);
}

} // namespace lumavert::CorrectionLearner
