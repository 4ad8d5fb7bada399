#include "core/meetings/TranscriptTiming.h"

#include "base/Text.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumavert::TranscriptTiming {
namespace {

QStringList sentencesOf(const QString& line)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, line);
    qsizetype from = 0;
    for (qsizetype next = finder.toNextBoundary(); next >= 0; next = finder.toNextBoundary()) {
        const QString sentence = Text::trimSpacesAndTabs(line.mid(from, next - from));
        if (!sentence.isEmpty())
            out << sentence;
        from = next;
    }
    return out;
}

QString key(const QString& name)
{
    return name.normalized(QString::NormalizationForm_C);
}

} // namespace

std::vector<double> starts(const std::vector<Meeting::Segment>& segments, double duration)
{
    const double d = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    const std::size_t n = segments.size();
    std::vector<std::optional<double>> known(n);
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<double>& start = segments[i].start;
        // A start that does not move forward is as good as none.
        if (start && std::isfinite(*start) && *start > largest) {
            known[i] = *start;
            largest = *start;
        }
    }
    if (n > 0 && !known[0])
        known[0] = 0.0;
    std::vector<double> values(n, 0.0);
    for (std::size_t i = 0; i < n;) {
        if (known[i]) {
            values[i] = *known[i];
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && !known[j])
            ++j;
        const double p = *known[i - 1]; // known[0] is always set
        const double q = j < n ? *known[j] : d;
        const double m = double(j - i);
        for (std::size_t k = i; k < j; ++k)
            values[k] = p + double(k - i + 1) * (q - p) / (m + 1);
        i = j;
    }
    double floor = 0;
    for (double& value : values) {
        value = std::max(floor, value);
        floor = value;
    }
    return values;
}

std::vector<TimedSentence> sentences(const std::vector<Meeting::Segment>& segments, double duration)
{
    std::vector<TimedSentence> out;
    if (segments.empty())
        return out;
    const double d = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    const std::vector<double> at = starts(segments, d);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const double begin = at[i];
        const double end = std::max(begin, i + 1 < segments.size() ? at[i + 1] : d);
        QStringList found;
        for (const QString& line : segments[i].text.split(u'\n', Qt::SkipEmptyParts))
            found << sentencesOf(line);
        if (found.isEmpty())
            continue;
        std::vector<double> weights;
        double total = 0;
        for (const QString& sentence : found) {
            weights.push_back(std::max(1, Text::graphemeCount(sentence)));
            total += weights.back();
        }
        double from = begin;
        for (qsizetype k = 0; k < found.size(); ++k) {
            const double to = from + (end - begin) * weights[std::size_t(k)] / total;
            out.push_back({ int(i), found[k], from, std::max(from, to) });
            from = to;
        }
    }
    return out;
}

std::optional<std::pair<double, double>> sample(const QString& speaker,
    const std::vector<Meeting::Segment>& segments, double duration, double longest)
{
    if (segments.empty())
        return std::nullopt;
    const double d = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    const std::vector<double> at = starts(segments, d);
    const QString name = key(speaker);
    std::optional<std::pair<double, double>> best;
    for (std::size_t i = 0; i < segments.size();) {
        if (key(segments[i].speaker) != name) {
            ++i;
            continue;
        }
        std::size_t j = i;
        qint64 characters = 0;
        while (j < segments.size() && key(segments[j].speaker) == name)
            characters += Text::graphemeCount(segments[j++].text);
        const double b = at[i];
        const double natural = j < segments.size() ? at[j] : std::max(b, d);
        const double e = std::min(b + double(characters) / 5.0, natural);
        if (e > b && (!best || e - b > best->second - best->first))
            best = std::pair { b, e };
        i = j;
    }
    if (!best)
        return std::nullopt;
    const auto [b, e] = *best;
    const double length = e - b;
    const double s = b + std::min(0.15 * length, 0.6);
    return std::pair { s, std::min(s + longest, e - std::min(0.1 * length, 0.3)) };
}

} // namespace lumavert::TranscriptTiming
