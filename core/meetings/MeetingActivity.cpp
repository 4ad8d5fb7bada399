#include "core/meetings/MeetingActivity.h"

#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingStore.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace lumavert {

std::optional<MeetingActivity::Who> MeetingActivity::whoFromRaw(const QString& raw)
{
    if (raw == u"you")
        return Who::you;
    if (raw == u"others")
        return Who::others;
    if (raw == u"both")
        return Who::both;
    return std::nullopt;
}

QString MeetingActivity::rawValue(Who who)
{
    switch (who) {
    case Who::you:
        return QStringLiteral("you");
    case Who::others:
        return QStringLiteral("others");
    case Who::both:
        return QStringLiteral("both");
    }
    return {};
}

namespace {

enum class State { silence, you, others, both };

std::vector<float> levels(const std::vector<float>& samples)
{
    const std::size_t count = samples.size() / MeetingActivity::window;
    std::vector<float> out(count);
    for (std::size_t w = 0; w < count; ++w) {
        float sum = 0;
        for (std::size_t i = 0; i < std::size_t(MeetingActivity::window); ++i) {
            const float s = samples[w * MeetingActivity::window + i];
            sum += s * s;
        }
        out[w] = std::sqrt(sum / float(MeetingActivity::window));
    }
    return out;
}

float threshold(std::vector<float> levels)
{
    if (levels.empty())
        return 1.0f;
    std::sort(levels.begin(), levels.end());
    return std::max(levels[levels.size() / 10] * 5.6f, 0.01f);
}

// The first later start greater than this one, else the duration; at least start + 1.
double segmentEnd(const std::vector<Meeting::Segment>& segments, std::size_t index, double duration)
{
    const double start = *segments[index].start;
    double end = duration;
    for (std::size_t j = index + 1; j < segments.size(); ++j) {
        if (segments[j].start && *segments[j].start > start) {
            end = *segments[j].start;
            break;
        }
    }
    return std::max(end, start + 1);
}

const QString kYou = QStringLiteral("You");

} // namespace

std::optional<MeetingActivity> MeetingActivity::measure(
    const std::vector<float>& microphone, const std::vector<float>& call)
{
    if (microphone.size() < std::size_t(window) || call.size() < std::size_t(window))
        return std::nullopt;
    const std::vector<float> m = levels(microphone);
    const std::vector<float> c = levels(call);
    const float tm = threshold(m);
    const float tc = threshold(c);
    const std::size_t count = std::min(m.size(), c.size());
    std::vector<State> states(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (c[i] > tc)
            states[i] = m[i] > tm && m[i] > 3 * c[i] ? State::both : State::others;
        else
            states[i] = m[i] > tm ? State::you : State::silence;
    }
    std::vector<State> smoothed = states;
    for (std::size_t i = 1; i + 1 < count; ++i) {
        if (states[i - 1] == states[i + 1] && states[i] != states[i - 1])
            smoothed[i] = states[i - 1];
    }
    MeetingActivity activity;
    std::vector<Span> all;
    std::optional<State> lastState;
    for (std::size_t i = 0; i < count; ++i) {
        const State s = smoothed[i];
        if (s == State::silence)
            continue;
        const double start = 0.25 * double(i);
        const Who who = s == State::you ? Who::you : s == State::others ? Who::others : Who::both;
        if (!all.empty() && lastState == s && start - all.back().end < 0.6) {
            all.back().end = start + 0.25;
        } else {
            all.push_back({ start, start + 0.25, who });
            lastState = s;
        }
    }
    for (const Span& span : all) {
        if (span.end - span.start >= 0.5)
            activity.spans.push_back(span);
    }
    return activity;
}

std::optional<MeetingActivity> MeetingActivity::forRange(
    const QString& folder, qint64 firstSample, qint64 endSample)
{
    const QDir dir(folder);
    return measure(MeetingCapture::readSamples(
                       dir.filePath(QStringLiteral("mic.raw")), firstSample, endSample),
        MeetingCapture::readSamples(
            dir.filePath(QStringLiteral("system.raw")), firstSample, endSample));
}

QString MeetingActivity::timelineText() const
{
    QStringList lines;
    for (const Span& span : spans) {
        const char* text = span.who == Who::you ? "microphone only (You)"
            : span.who == Who::others           ? "call audio (not You)"
                                                : "both at once";
        lines << MeetingTranscript::timeLabel(span.start) + QChar(0x2013)
                + MeetingTranscript::timeLabel(span.end) + u' ' + QString::fromLatin1(text);
    }
    return lines.join(u'\n');
}

bool MeetingActivity::hasCallAudio() const
{
    return std::any_of(spans.begin(), spans.end(), [](const Span& s) { return s.who != Who::you; });
}

std::pair<double, double> MeetingActivity::seconds(double from, double to) const
{
    double microphone = 0;
    double call = 0;
    for (const Span& span : spans) {
        const double overlap = std::min(span.end, to) - std::max(span.start, from);
        if (!(overlap > 0))
            continue;
        if (span.who != Who::others)
            microphone += overlap;
        if (span.who != Who::you)
            call += overlap;
    }
    return { microphone, call };
}

std::vector<Meeting::Segment> MeetingActivity::dropSilentSegments(
    const std::vector<Meeting::Segment>& segments, double duration) const
{
    std::vector<Meeting::Segment> kept;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!segments[i].start) {
            kept.push_back(segments[i]);
            continue;
        }
        const double start = *segments[i].start;
        const double end = segmentEnd(segments, i, duration);
        const auto [microphone, call] = seconds(start - 1.5, std::min(start + 6, end) + 0.5);
        if (microphone + call >= 0.3)
            kept.push_back(segments[i]);
    }
    return kept;
}

std::vector<Meeting::Segment> MeetingActivity::relabelByTrack(
    const std::vector<Meeting::Segment>& segments, const QStringList& knownLabels,
    std::optional<double> duration) const
{
    if (segments.empty())
        return segments;
    const double total = duration.value_or(spans.empty() ? 0.0 : spans.back().end);
    enum class Verdict { none, microphone, call };
    std::vector<Verdict> verdicts(segments.size(), Verdict::none);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!segments[i].start)
            continue;
        const auto [microphone, call] = seconds(*segments[i].start, segmentEnd(segments, i, total));
        const double sum = microphone + call;
        if (sum < 0.8)
            continue;
        if (call / sum >= 0.85)
            verdicts[i] = Verdict::call;
        else if (microphone / sum >= 0.85)
            verdicts[i] = Verdict::microphone;
    }
    struct Lines
    {
        int microphone = 0;
        int call = 0;
    };
    std::vector<Meeting::Segment> out = segments;
    // Labels in order of first appearance, so ties fall the same way on every run.
    auto tally = [&out, &verdicts](QStringList& order) {
        QHash<QString, Lines> counts;
        order.clear();
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (verdicts[i] == Verdict::none)
                continue;
            if (!counts.contains(out[i].speaker))
                order.append(out[i].speaker);
            (verdicts[i] == Verdict::microphone ? counts[out[i].speaker].microphone
                                                : counts[out[i].speaker].call)
                += 1;
        }
        return counts;
    };
    auto firstOther = [&knownLabels]() {
        for (const QString& label : knownLabels) {
            if (label != kYou)
                return label;
        }
        return QStringLiteral("Speaker 1");
    };

    QStringList order;
    QHash<QString, Lines> counts = tally(order);
    const Lines you = counts.value(kYou);
    if (you.call > 1 && 2 * you.microphone < you.call) {
        QString candidate;
        int best = -1;
        for (const QString& label : order) {
            const Lines l = counts.value(label);
            if (label != kYou && l.microphone >= 2 && 2 * l.call < l.microphone
                && l.microphone > best) {
                candidate = label;
                best = l.microphone;
            }
        }
        if (best >= 0) {
            for (Meeting::Segment& segment : out) {
                if (segment.speaker == kYou)
                    segment.speaker = candidate;
                else if (segment.speaker == candidate)
                    segment.speaker = kYou;
            }
        } else {
            const QString replacement = firstOther();
            for (Meeting::Segment& segment : out) {
                if (segment.speaker == kYou)
                    segment.speaker = replacement;
            }
        }
    }

    counts = tally(order);
    QString othersLabel;
    int mostCall = -1;
    for (const QString& label : order) {
        const Lines l = counts.value(label);
        if (label != kYou && l.microphone < l.call && l.call > mostCall) {
            othersLabel = label;
            mostCall = l.call;
        }
    }
    if (mostCall < 0)
        othersLabel = firstOther();

    for (std::size_t i = 0; i < out.size(); ++i) {
        Meeting::Segment& segment = out[i];
        if (verdicts[i] == Verdict::microphone && segment.speaker != kYou) {
            const Lines l = counts.value(segment.speaker);
            if (2 * l.microphone < l.call)
                segment.speaker = kYou;
        } else if (verdicts[i] == Verdict::call && segment.speaker == kYou) {
            segment.speaker = othersLabel;
        }
    }
    return out;
}

} // namespace lumavert
