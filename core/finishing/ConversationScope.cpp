#include "core/finishing/ConversationScope.h"

#include "base/Text.h"
#include "core/history/ChatStyleInference.h"

namespace lumavert::ConversationScope {

namespace {

bool isWide(const QRectF& frame)
{
    return frame.width() > 2 && frame.height() > 2;
}

int letterCount(const QString& text)
{
    int count = 0;
    for (char32_t c : text.toUcs4())
        if (QChar::isLetter(c))
            ++count;
    return count;
}

int spaceWordCount(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
}

QStringList splitLineFeeds(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList splitLineBreaks(const QString& text)
{
    static const IcuRegex breaks(
        QStringLiteral("\\r\\n|[\\n\\r\\u000B\\u000C\\u0085\\u2028\\u2029]"));
    QStringList lines;
    int from = 0;
    for (const auto& match : breaks.allMatches(text)) {
        lines.append(text.mid(from, match.start() - from));
        from = match.end();
    }
    lines.append(text.mid(from));
    return lines;
}

bool isPrivateUse(char32_t c)
{
    return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFD);
}

} // namespace

QString render(const std::vector<Line>& lines, int budget)
{
    QStringList visible;
    QStringList above;
    QStringList below;
    for (const Line& line : lines) {
        switch (line.place) {
        case Line::Place::visible:
            visible.append(line.text);
            break;
        case Line::Place::above:
            above.append(line.text);
            break;
        case Line::Place::below:
            below.append(line.text);
            break;
        }
    }
    const QString shown = visible.join(QLatin1Char('\n'));
    if (above.isEmpty() && below.isEmpty())
        return Text::graphemeSuffix(shown, std::max(budget, 0));

    qint64 remaining = qint64(budget) - Text::graphemeCount(shown);
    QStringList takenAbove;
    for (auto it = above.crbegin(); it != above.crend(); ++it) {
        const qint64 needed = qint64(Text::graphemeCount(*it)) + 1;
        if (remaining < needed)
            break;
        takenAbove.prepend(*it);
        remaining -= needed;
    }
    QStringList takenBelow;
    for (const QString& line : below) {
        const qint64 needed = qint64(Text::graphemeCount(line)) + 1;
        if (remaining < needed)
            break;
        takenBelow.append(line);
        remaining -= needed;
    }

    QStringList pieces;
    if (!takenAbove.isEmpty())
        pieces << aboveMarker << takenAbove;
    if (!shown.isEmpty())
        pieces << visibleMarker << shown;
    if (!takenBelow.isEmpty())
        pieces << belowMarker << takenBelow;
    return pieces.join(QLatin1Char('\n'));
}

bool isOnScreen(const std::optional<QRectF>& frame, const std::vector<QRectF>& ancestors,
    const QRectF& visibleArea)
{
    if (!frame || (frame->width() <= 0 && frame->height() <= 0))
        return true;
    if (isWide(*frame))
        return frame->intersects(visibleArea);
    for (const QRectF& ancestor : ancestors)
        if (isWide(ancestor) && ancestor.intersects(visibleArea))
            return true;
    return false;
}

bool isTinyFrame(const std::optional<QRectF>& frame)
{
    if (!frame || (frame->width() <= 0 && frame->height() <= 0))
        return false;
    return frame->width() <= 2 || frame->height() <= 2;
}

std::optional<int> paneIndex(
    const std::vector<QRectF>& candidates, const QRectF& reference, double referenceHeight)
{
    const double middle = reference.center().x();
    std::optional<int> best;
    for (int i = 0; i < int(candidates.size()); ++i) {
        const QRectF& frame = candidates[i];
        if (frame.height() < 0.4 * referenceHeight || frame.left() > middle
            || frame.right() < middle)
            continue;
        if (!best || frame.height() > candidates[*best].height())
            best = i;
    }
    return best;
}

std::optional<int> tallChildIndex(const std::vector<double>& heights, double referenceHeight)
{
    if (heights.empty())
        return std::nullopt;
    for (int i = 0; i < int(heights.size()); ++i)
        if (heights[i] >= tallChildShare * referenceHeight)
            return i;
    return int(heights.size()) - 1;
}

QString speakerTag(const std::optional<QRectF>& bubble, const QRectF& pane)
{
    if (!bubble || pane.width() <= 0 || bubble->width() >= 0.8 * pane.width())
        return QString();
    const double offset = (bubble->center().x() - pane.center().x()) / pane.width();
    if (offset < -0.12)
        return leftTag;
    if (offset > 0.12)
        return rightTag;
    return QString();
}

std::optional<std::pair<QString, bool>> clean(const std::optional<QString>& title)
{
    static const IcuRegex status(QStringLiteral("^(Sent|Received|Edited)( edited)? at "));
    static const IcuRegex attachment(
        QStringLiteral("^(Photo|Video|File|Voice message|Sticker|GIF|Audio)\\b"));
    static const QStringList receipts { QStringLiteral("Seen"), QStringLiteral("Not seen"),
        QStringLiteral("Sent"), QStringLiteral("Delivered"), QStringLiteral("Read"),
        QStringLiteral("Edited"), QStringLiteral("Pinned") };
    if (!title)
        return std::nullopt;
    QStringList pieces;
    for (const QString& piece : splitLineBreaks(*title)) {
        const QString trimmed = Text::trimSpacesAndTabs(piece);
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    while (!pieces.isEmpty() && pieces.last().startsWith(QLatin1String("Reactions:")))
        pieces.removeLast();
    if (pieces.isEmpty() || !status.firstMatch(pieces.last()))
        return std::nullopt;
    const bool sentByMe = pieces.last().startsWith(QLatin1String("Sent"));
    pieces.removeLast();
    if (sentByMe && !pieces.isEmpty() && receipts.contains(pieces.first()))
        pieces.removeFirst();
    if (pieces.size() < 2)
        return std::nullopt;
    const QString name = pieces.takeFirst();
    QString message;
    if (attachment.firstMatch(pieces.first())) {
        pieces.first() = QLatin1Char('[') + pieces.first() + QLatin1Char(']');
        message = pieces.join(QLatin1Char(' '));
    } else {
        message = pieces.join(QLatin1Char('\n'));
    }
    return std::make_pair(name + QStringLiteral(": ") + message, sentByMe);
}

QString stripPrivateUse(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (char32_t c : text.toUcs4())
        if (!isPrivateUse(c))
            result += QString::fromUcs4(&c, 1);
    return result;
}

std::optional<QString> cleanText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString cleaned = stripPrivateUse(*text).trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

bool isTimeStamp(const QString& text)
{
    static const IcuRegex time(QStringLiteral("\\b\\d{1,2}[:.]\\d{2}\\b"));
    if (Text::graphemeCount(text) > 14)
        return false;
    return time.contains(text);
}

QStringList ownLines(const QString& text)
{
    QStringList result;
    for (const QString& line : splitLineFeeds(text)) {
        if (!line.startsWith(rightTag))
            continue;
        const QString rest = Text::trimSpacesAndTabs(line.mid(rightTag.size()));
        if (letterCount(rest) >= 2 && !isTimeStamp(rest))
            result.append(rest);
    }
    return result;
}

QStringList chatLines(const QString& text)
{
    QStringList result;
    for (QString line : splitLineFeeds(text)) {
        if (line.startsWith(QChar(0x27E6)))
            continue;
        if (line.startsWith(leftTag))
            line.remove(0, leftTag.size());
        if (line.startsWith(rightTag))
            line.remove(0, rightTag.size());
        const int colon = line.indexOf(QStringLiteral(": "));
        if (colon >= 0) {
            const QString label = line.left(colon);
            if (Text::graphemeCount(label) <= 30 && spaceWordCount(label) <= 3)
                line.remove(0, colon + 2);
        }
        line = Text::trimSpacesAndTabs(line);
        if (spaceWordCount(line) >= 2 && letterCount(line) >= 2 && !isTimeStamp(line))
            result.append(line);
    }
    return result;
}

QStringList mailLines(const QString& text)
{
    static const IcuRegex header(QStringLiteral("^(On .+wrote:|(From|Sent|To|Cc|Subject|Date): "
                                                ".*|-+ ?Original Message ?-+)$"),
        IcuRegex::CaseInsensitive);
    QStringList result;
    for (QString line : splitLineBreaks(text)) {
        line = Text::trimSpacesAndTabs(line);
        while (line.startsWith(QLatin1Char('>')))
            line = Text::trimSpacesAndTabs(line.mid(1));
        if (letterCount(line) < 2 || header.firstMatch(line))
            continue;
        result.append(line);
    }
    return result;
}

QStringList styleSamples(const QString& conversation, const std::optional<QString>& fieldText)
{
    const QStringList own = ownLines(conversation);
    if (ConversationStyle::inferredStyle(own))
        return own;
    QStringList samples = chatLines(conversation);
    if (fieldText)
        samples += mailLines(*fieldText);
    return samples;
}

} // namespace lumavert::ConversationScope
