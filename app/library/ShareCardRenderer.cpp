#include "app/library/ShareCardRenderer.h"

#include "app/ui/IconProvider.h"
#include "app/ui/LumavertMark.h"
#include "app/ui/PaintKit.h"
#include "app/ui/Typography.h"
#include "core/insights/ProductLink.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTextLayout>

#include <algorithm>

namespace lumavert {
namespace {

constexpr double inner = ShareCardRenderer::width - 2 * ShareCardRenderer::padding;
constexpr double panelInner = inner - 2 * ShareCardRenderer::panelPadding;
constexpr double flexMinimum = 20;
constexpr double markSide = 22;

QFont cardFont(double size, QFont::Weight weight, double spacing = 0)
{
    QFont font = Typography::font(size, weight);
    font.setPixelSize(qMax(1, qRound(size)));
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QFont headlineFont(double size)
{
    QFont font = Typography::font(size, QFont::Bold);
    // Half points matter to the shrinking: a pixel size cannot hold them.
    font.setPointSizeF(size * 0.75);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    return font;
}

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

// Lines of `text` broken to `width`.
std::vector<QTextLine> breakLines(QTextLayout& layout, double width)
{
    std::vector<QTextLine> lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.push_back(line);
    }
    layout.endLayout();
    return lines;
}

int lineCount(const QString& text, const QFont& font, double width)
{
    QTextLayout layout(text, font);
    return int(breakLines(layout, width).size());
}

double shrunkToFit(const QString& text, QFont font, double full, double minimumScale)
{
    for (double size = full; size > full * minimumScale; size -= 1) {
        font.setPixelSize(qRound(size));
        if (QFontMetricsF(font).horizontalAdvance(text) <= inner)
            return size;
    }
    return full * minimumScale;
}

struct Measures
{
    double headerHeight = 0;
    double headlineHeight = 0;
    double heroHeight = 0;
    double panelHeight = 0;
    std::vector<double> rowHeights;
};

double rowLineHeight()
{
    return std::max(QFontMetricsF(cardFont(17, QFont::Medium)).height(),
        QFontMetricsF(cardFont(22, QFont::Bold)).height());
}

double heroHeight(const ShareCardRenderer::Card& card)
{
    double h = 0;
    if (card.heroLabel)
        h += QFontMetricsF(cardFont(12, QFont::DemiBold, 1.4)).height() + 2;
    QFont hero = cardFont(84, QFont::Bold, -1.5);
    hero.setPixelSize(qRound(shrunkToFit(*card.hero, hero, 84, 0.5)));
    return h + QFontMetricsF(hero).height();
}

void paintMark(QPainter& painter, const QRectF& rect, const ShareCardPalette& palette)
{
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QSize px(qRound(rect.width() * ratio), qRound(rect.height() * ratio));
    const std::optional<QImage>& shape = LumavertMark::brandImage();
    if (!shape) {
        painter.drawImage(
            rect, IconProvider::render(QStringLiteral("pencil.and.scribble"), px, Qt::white));
        return;
    }
    QImage out(px, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = shape->size().scaled(px, Qt::KeepAspectRatio);
    p.drawImage(
        QRect(
            QPoint((px.width() - fitted.width()) / 2, (px.height() - fitted.height()) / 2), fitted),
        *shape);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QLinearGradient glow(QPointF(0, 0), QPointF(px.width(), px.height()));
    for (size_t i = 0; i < palette.glow.size(); ++i)
        glow.setColorAt(double(i) / double(palette.glow.size() - 1), palette.glow[i]);
    p.fillRect(out.rect(), glow);
    p.end();
    painter.drawImage(rect, out);
}

} // namespace

QString ShareCardRenderer::webAddress()
{
    return ProductLink::webAddress();
}

double ShareCardRenderer::headlineSize(const QString& headline)
{
    for (double size = 30; size > 21; size -= 0.5) {
        if (lineCount(headline, headlineFont(size), inner) <= 2)
            return size;
    }
    return 21;
}

double ShareCardRenderer::barFillWidth(double fullWidth, double fraction)
{
    return std::max(barMinimum, fullWidth * std::clamp(fraction, 0.0, 1.0));
}

ShareCardRenderer::Layout ShareCardRenderer::layout(const Card& card)
{
    Layout out;
    out.headlineSize = headlineSize(card.headline);
    const QFont headline = headlineFont(out.headlineSize);
    out.headlineLines = std::min(2, lineCount(card.headline, headline, inner));
    const double headlineHeight = out.headlineLines * QFontMetricsF(headline).lineSpacing();
    double header = headlineHeight;
    if (!card.period.isEmpty())
        header += 6 + QFontMetricsF(cardFont(15, QFont::Medium)).height();

    const double hero = card.hero ? heroHeight(card) : 0;
    double panel = 0;
    std::vector<double> rowHeights;
    if (!card.rows.empty()) {
        for (const Row& row : card.rows)
            rowHeights.push_back(rowLineHeight() + (row.fraction ? 6 + 7 : 0));
        panel = 2 * panelPadding + double(rowHeights.size() - 1) * 12;
        for (double h : rowHeights)
            panel += h;
    }
    const int spaces = 1 + (card.hero ? 1 : 0) + (card.rows.empty() ? 0 : 1);
    const double content = height - 2 * padding;
    const double leftover = content - header - hero - panel - markSide;
    const double space = std::max(flexMinimum, leftover / spaces);

    double y = padding;
    out.headline = QRectF(padding, y, inner, headlineHeight);
    y += header + space;
    if (card.hero) {
        out.hero = QRectF(padding, y, inner, hero);
        y += hero + space;
    }
    if (!card.rows.empty()) {
        out.panel = QRectF(padding, y, inner, panel);
        double rowY = y + panelPadding;
        for (size_t i = 0; i < card.rows.size(); ++i) {
            if (const auto fraction = card.rows[i].fraction) {
                const QRectF track(
                    padding + panelPadding, rowY + rowLineHeight() + 6, panelInner, 7);
                out.barTracks.push_back(track);
                out.barFills.emplace_back(
                    track.topLeft(), QSizeF(barFillWidth(panelInner, *fraction), track.height()));
            }
            rowY += rowHeights[i] + 12;
        }
        y += panel + space;
    }
    out.signature = QRectF(padding, y, inner, markSide);
    return out;
}

void ShareCardRenderer::paintBackdrop(
    QPainter& painter, const QRectF& rect, const ShareCardPalette& palette)
{
    QLinearGradient wash(rect.topLeft(), rect.bottomRight());
    wash.setColorAt(0, palette.base);
    wash.setColorAt(1, palette.deep);
    painter.fillRect(rect, wash);
    struct Glow
    {
        double opacity;
        double x;
        double y;
        double radius;
    };
    static constexpr Glow glows[] = { { 0.30, 1.05, -0.08, 300 }, { 0.32, 0.82, 0.06, 320 },
        { 0.20, 1.0, 1.0, 340 }, { 0.34, -0.05, 1.05, 420 } };
    for (size_t i = 0; i < std::size(glows); ++i) {
        const Glow& g = glows[i];
        const QPointF centre(rect.left() + g.x * rect.width(), rect.top() + g.y * rect.height());
        QRadialGradient light(centre, g.radius);
        QColor colour = palette.glow[i];
        colour.setAlphaF(float(g.opacity));
        QColor clear = palette.glow[i];
        clear.setAlphaF(0);
        light.setColorAt(0, colour);
        light.setColorAt(1, clear);
        painter.fillRect(rect, light);
    }
}

void ShareCardRenderer::paint(QPainter& painter, const Card& card, const ShareCardPalette& palette)
{
    const Layout at = layout(card);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBackdrop(painter, QRectF(0, 0, width, height), palette);

    // Header: the headline on at most two lines, then the period.
    painter.setPen(Qt::white);
    {
        QTextLayout text(card.headline, headlineFont(at.headlineSize));
        std::vector<QTextLine> lines = breakLines(text, inner);
        for (int i = 0; i < at.headlineLines && i < int(lines.size()); ++i) {
            if (i == 1 && lines.size() > 2) {
                // Cut: the rest of the text on the second line, elided.
                const QFontMetricsF metrics(headlineFont(at.headlineSize));
                const QString rest = card.headline.mid(lines[1].textStart());
                painter.setFont(headlineFont(at.headlineSize));
                painter.drawText(
                    QPointF(padding, at.headline.top() + lines[1].y() + lines[1].ascent()),
                    metrics.elidedText(rest, Qt::ElideRight, inner));
                continue;
            }
            lines[size_t(i)].draw(&painter, at.headline.topLeft());
        }
    }
    if (!card.period.isEmpty()) {
        const QFont font = cardFont(15, QFont::Medium);
        painter.setFont(font);
        painter.setPen(white(0.62));
        painter.drawText(
            QPointF(padding, at.headline.bottom() + 6 + QFontMetricsF(font).ascent()), card.period);
    }

    if (at.hero) {
        double y = at.hero->top();
        if (card.heroLabel) {
            const QFont font = cardFont(12, QFont::DemiBold, 1.4);
            painter.setFont(font);
            painter.setPen(white(0.62));
            painter.drawText(
                QPointF(padding, y + QFontMetricsF(font).ascent()), card.heroLabel->toUpper());
            y += QFontMetricsF(font).height() + 2;
        }
        QFont font = cardFont(84, QFont::Bold, -1.5);
        font.setPixelSize(qRound(shrunkToFit(*card.hero, font, 84, 0.5)));
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(padding, y + metrics.ascent()),
            metrics.elidedText(*card.hero, Qt::ElideRight, inner));
    }

    if (at.panel) {
        const QRectF panel = *at.panel;
        painter.setPen(Qt::NoPen);
        painter.fillPath(PaintKit::roundedShape(panel, 12), white(0.08));
        painter.setPen(QPen(white(0.12), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(PaintKit::innerStrokeShape(panel, 12, 1));
        const QFont labelFont = cardFont(17, QFont::Medium);
        const QFont valueFont = cardFont(22, QFont::Bold);
        const QFontMetricsF labelMetrics(labelFont);
        const QFontMetricsF valueMetrics(valueFont);
        const double lineHeight = rowLineHeight();
        const double baseline = std::max(labelMetrics.ascent(), valueMetrics.ascent());
        double y = panel.top() + panelPadding;
        size_t bar = 0;
        for (const Row& row : card.rows) {
            const double left = panel.left() + panelPadding;
            const double valueWidth = valueMetrics.horizontalAdvance(row.value);
            painter.setFont(valueFont);
            painter.setPen(Qt::white);
            painter.drawText(QPointF(left + panelInner - valueWidth, y + baseline), row.value);
            painter.setFont(labelFont);
            painter.setPen(white(0.86));
            painter.drawText(QPointF(left, y + baseline),
                labelMetrics.elidedText(
                    row.label, Qt::ElideRight, std::max(0.0, panelInner - valueWidth - 12)));
            y += lineHeight;
            if (row.fraction && bar < at.barTracks.size()) {
                painter.setPen(Qt::NoPen);
                painter.fillPath(PaintKit::roundedShape(at.barTracks[bar], -1), white(0.12));
                const QRectF fill = at.barFills[bar];
                QLinearGradient glow(fill.topLeft(), fill.topRight());
                for (size_t i = 0; i < palette.glow.size(); ++i)
                    glow.setColorAt(double(i) / double(palette.glow.size() - 1), palette.glow[i]);
                painter.fillPath(PaintKit::roundedShape(fill, -1), glow);
                ++bar;
                y += 6 + 7;
            }
            y += 12;
        }
    }

    // The signature: the mark, the line and the address, centred on one row.
    const QRectF sign = at.signature;
    paintMark(painter, QRectF(sign.left(), sign.top(), markSide, markSide), palette);
    const QFont taglineFont = cardFont(15, QFont::DemiBold);
    const QFont addressFont = cardFont(15, QFont::Medium);
    const QFontMetricsF taglineMetrics(taglineFont);
    const double baseline
        = sign.top() + (markSide - taglineMetrics.height()) / 2 + taglineMetrics.ascent();
    double x = sign.left() + markSide + 8;
    painter.setFont(taglineFont);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(x, baseline), tagline());
    x += taglineMetrics.horizontalAdvance(tagline()) + 8;
    painter.setFont(addressFont);
    painter.setPen(white(0.62));
    painter.drawText(QPointF(x, baseline), QStringLiteral("\u00B7  ") + webAddress());
    painter.restore();
}

QImage ShareCardRenderer::render(const Card& card, const ShareCardPalette& palette)
{
    QImage image(int(width * scale), int(height * scale), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    QPainter painter(&image);
    paint(painter, card, palette);
    painter.end();
    return image;
}

QByteArray ShareCardRenderer::png(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Light compression: the default level costs many times the painting for a few per cent.
    writer.setQuality(90);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace lumavert
