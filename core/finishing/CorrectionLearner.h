#pragma once

#include <QString>

namespace lumavert::CorrectionLearner {

// 1 − (edit distance over characters) / (length of the longer text); two empty texts give 1.
double similarity(const QString& a, const QString& b);

} // namespace lumavert::CorrectionLearner
