#include "core/meetings/CaptionMerger.h"
#include "base/Text.h"

#include <QStringView>

#include <algorithm>
#include <limits>

namespace lumavert {
namespace {

// Comparisons with a value that is not a number fail, so such a time is never recent.
bool within(double now, double then, double window)
{
    return now - then <= window;
}

QString trimmedPunctuation(const QString& piece)
{
    const QList<uint> points = piece.toUcs4();
    qsizetype first = 0;
    qsizetype last = points.size();
    while (first < last && Text::isPunctuation(char32_t(points.at(first))))
        ++first;
    while (last > first && Text::isPunctuation(char32_t(points.at(last - 1))))
        --last;
    const auto kept = points.mid(first, last - first);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

} // namespace

CaptionMerger::CaptionMerger(std::vector<Line> lines)
    : m_lines(std::move(lines))
{
}

QString CaptionMerger::key(const MeetReader::Caption& caption)
{
    return caption.speaker + QChar(0x1F) + caption.text;
}

void CaptionMerger::update(const std::vector<MeetReader::Caption>& captions, double now)
{
    QHash<QString, int> counts;
    for (const auto& caption : captions) {
        const QString k = key(caption);
        const int copy = ++counts[k];
        const auto entry = m_shown.constFind(k);
        // A block still on screen was taken already; one more copy of it, or one back after
        // a long absence, is new.
        if (entry == m_shown.cend() || !within(now, entry->seen, shownWindow)
            || entry->count < copy)
            ingest(caption, now);
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const auto entry = m_shown.constFind(it.key());
        const int earlier
            = entry != m_shown.cend() && within(now, entry->seen, shownWindow) ? entry->count : 0;
        m_shown.insert(it.key(), Shown { std::max(it.value(), earlier), now });
    }
    m_shown.removeIf([now](const QHash<QString, Shown>::iterator& entry) {
        return !within(now, entry->seen, shownWindow);
    });
}

void CaptionMerger::ingest(const MeetReader::Caption& caption, double now)
{
    if (caption.text.isEmpty())
        return;
    for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line) {
        // Lines before an old one are settled.
        if (!within(now, line->updated, lineWindow))
            break;
        if (line->speaker != caption.speaker)
            continue;
        if (isSameLine(line->text, caption.text)) {
            const int lineLength = Text::graphemeCount(line->text);
            const int captionLength = Text::graphemeCount(caption.text);
            if (captionLength > lineLength
                || (captionLength == lineLength && caption.text != line->text)) {
                line->text = caption.text;
                line->updated = now;
            }
            return;
        }
        if (auto continued = merged(line->text, caption.text)) {
            line->text = *continued;
            line->updated = now;
            return;
        }
    }
    m_lines.push_back(Line { caption.speaker, caption.text, now, now,
        caption.isSelf ? std::optional<bool>(true) : std::nullopt });
}

bool CaptionMerger::isSameLine(const QString& line, const QString& caption)
{
    if (line.startsWith(caption) || caption.startsWith(line))
        return true;
    const QStringList a = Text::graphemes(line);
    const QStringList b = Text::graphemes(caption);
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype common = 0;
    while (common < shorter && a.at(common) == b.at(common))
        ++common;
    if (double(common) >= 0.6 * double(std::max(a.size(), b.size())))
        return true;
    const QStringList lineWords = words(line);
    const QStringList captionWords = words(caption);
    const qsizetype longer = std::max(lineWords.size(), captionWords.size());
    if (longer < 3)
        return false;
    qsizetype same = 0;
    for (qsizetype i = 0; i < std::min(lineWords.size(), captionWords.size()); ++i)
        same += lineWords.at(i) == captionWords.at(i) ? 1 : 0;
    return double(same) >= 0.6 * double(longer);
}

std::optional<QString> CaptionMerger::merged(const QString& line, const QString& caption)
{
    const QStringList l = Text::splitAtWhitespace(line);
    const QStringList c = Text::splitAtWhitespace(caption);
    const qsizetype n = l.size();
    const qsizetype m = c.size();
    if (n == 0 || m == 0)
        return std::nullopt;
    if (n >= m) {
        for (qsizetype at = 0; at + m <= n; ++at) {
            if (std::equal(c.cbegin(), c.cend(), l.cbegin() + at))
                return line;
        }
    }
    for (qsizetype k = std::min(m - 1, n); k >= 1; --k) {
        bool overlaps = true;
        for (qsizetype i = 0; i + 1 < k && overlaps; ++i)
            overlaps = l.at(n - k + i) == c.at(i);
        // The line's last word may be cut short on screen.
        if (!overlaps || !c.at(k - 1).startsWith(l.at(n - 1)))
            continue;
        if (k < 4)
            return std::nullopt;
        return (l.mid(0, n - k) + c).join(QLatin1Char(' '));
    }
    return std::nullopt;
}

QStringList CaptionMerger::words(const QString& text)
{
    QStringList found;
    for (const auto& piece : Text::splitAtWhitespace(Text::lowercased(text)))
        found.append(trimmedPunctuation(piece));
    return found;
}

std::vector<Meeting::Segment> CaptionMerger::segments(const std::vector<Line>& lines)
{
    std::vector<Meeting::Segment> joined;
    double latest = -std::numeric_limits<double>::infinity();
    for (const auto& line : lines) {
        // The gap counts from the latest update of any earlier line.
        if (!joined.empty() && joined.back().speaker == line.speaker
            && line.start - latest < segmentGap)
            joined.back().text += QLatin1Char(' ') + line.text;
        else
            joined.push_back(Meeting::Segment { line.speaker, line.text, line.start });
        latest = std::max(latest, line.updated);
    }
    return joined;
}

QJsonObject CaptionMerger::Line::toJson() const
{
    QJsonObject object { { QStringLiteral("speaker"), speaker }, { QStringLiteral("text"), text },
        { QStringLiteral("start"), start }, { QStringLiteral("updated"), updated } };
    if (isSelf)
        object.insert(QStringLiteral("isSelf"), *isSelf);
    return object;
}

Json::Result<CaptionMerger::Line> CaptionMerger::Line::fromJson(const QJsonObject& object)
{
    auto speaker = Json::requiredString(object, QStringLiteral("speaker"));
    auto text = Json::requiredString(object, QStringLiteral("text"));
    auto start = Json::requiredDouble(object, QStringLiteral("start"));
    auto updated = Json::requiredDouble(object, QStringLiteral("updated"));
    for (const Json::Error* error :
        { speaker ? nullptr : &speaker.error(), text ? nullptr : &text.error(),
            start ? nullptr : &start.error(), updated ? nullptr : &updated.error() }) {
        if (error)
            return tl::make_unexpected(*error);
    }
    const QJsonValue self = object.value(QStringLiteral("isSelf"));
    if (!self.isUndefined() && !self.isNull() && !self.isBool())
        return tl::make_unexpected(
            Json::Error { QStringLiteral("isSelf"), QStringLiteral("not a boolean") });
    return Line { *speaker, *text, *start, *updated,
        self.isBool() ? std::optional<bool>(self.toBool()) : std::nullopt };
}

} // namespace lumavert
