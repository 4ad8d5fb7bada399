#pragma once

#include "core/finishing/CorrectionLearner.h"

#include <QString>

#include <vector>

namespace lumavert::WordJudge {

// Asks the text model which corrected words belong in the personal dictionary.
QString prompt(const std::vector<CorrectionLearner::Candidate>& candidates);
// The candidates whose corrected text the reply accepts exactly, in their order; nothing for a
// reply without a JSON object of the expected shape.
std::vector<CorrectionLearner::Candidate> accepted(
    const QString& reply, const std::vector<CorrectionLearner::Candidate>& candidates);

} // namespace lumavert::WordJudge
