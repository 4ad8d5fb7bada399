#include "core/writing/TextLensLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumavert {
namespace TextLensLayout {
namespace {

QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString withoutCaret(const QString& line)
{
    if (line.count(u'|') != 1)
        return line;
    if (trimmedSpacesAndTabs(line) == u"|")
        return {};
    const qsizetype at = line.indexOf(u'|');
    const auto word
        = [&](qsizetype i) { return i >= 0 && i < line.size() && line.at(i).isLetterOrNumber(); };
    const auto open
        = [&](qsizetype i) { return i < 0 || i >= line.size() || line.at(i).isSpace(); };
    if ((word(at - 1) && open(at + 1)) || (open(at - 1) && word(at + 1)))
        return line.left(at) + line.mid(at + 1);
    return line;
}

QString text(const QList<Line>& lines)
{
    std::vector<Line> kept;
    for (const Line& line : lines) {
        const Line read { withoutCaret(line.text), line.rect };
        if (!trimmedSpacesAndTabs(read.text).isEmpty())
            kept.push_back(read);
    }
    if (kept.empty())
        return {};

    std::vector<double> heights;
    for (const Line& line : kept)
        heights.push_back(line.rect.height());
    std::sort(heights.begin(), heights.end());
    const double h = std::max(heights[heights.size() / 2], 0.0001);

    std::stable_sort(kept.begin(), kept.end(),
        [](const Line& a, const Line& b) { return a.rect.center().y() < b.rect.center().y(); });

    std::vector<std::vector<Line>> rows;
    for (const Line& line : kept) {
        if (!rows.empty()
            && std::abs(line.rect.center().y() - rows.back().back().rect.center().y()) < 0.5 * h)
            rows.back().push_back(line);
        else
            rows.push_back({ line });
    }

    QString result;
    double previousBottom = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<Line>& row = rows[r];
        const bool rightToLeft = std::any_of(
            row.begin(), row.end(), [](const Line& line) { return hasArabicScript(line.text); });
        std::stable_sort(row.begin(), row.end(), [rightToLeft](const Line& a, const Line& b) {
            return rightToLeft ? a.rect.left() > b.rect.left() : a.rect.left() < b.rect.left();
        });
        QStringList texts;
        double top = row.front().rect.top();
        double bottom = row.front().rect.bottom();
        for (const Line& line : row) {
            texts.append(trimmedSpacesAndTabs(line.text));
            top = std::min(top, line.rect.top());
            bottom = std::max(bottom, line.rect.bottom());
        }
        if (r > 0)
            result
                += top - previousBottom > 0.8 * h ? QStringLiteral("\n\n") : QStringLiteral("\n");
        result += texts.join(QLatin1Char(' '));
        previousBottom = bottom;
    }
    return result;
}

std::optional<char32_t> firstArabicScalar(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFDFF)
            || (c >= 0xFE70 && c <= 0xFEFF))
            return c;
    return std::nullopt;
}

bool hasArabicScript(const QString& text)
{
    return firstArabicScalar(text).has_value();
}

std::optional<QRectF> clampedSelection(const QRectF& dragged, const QRectF& screen)
{
    const QRectF clipped = dragged.normalized().intersected(screen.normalized());
    if (clipped.isNull() || clipped.isEmpty() || clipped.width() < 8 || clipped.height() < 8)
        return std::nullopt;
    return QRectF(clipped.toAlignedRect());
}

QString persianLetters(const QString& text)
{
    QString result = text;
    result.replace(QChar(0x0643), QChar(0x06A9));
    result.replace(QChar(0x064A), QChar(0x06CC));
    result.replace(QChar(0x0649), QChar(0x06CC));
    return result;
}

} // namespace TextLensLayout

bool hasRightToLeftScript(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (c >= 0x0590 && c <= 0x08FF)
            return true;
    return false;
}

} // namespace lumavert
