#include "app/ui/AccentHeadline.h"

#include "app/ui/ThemeRuntime.h"
#include "app/ui/Typography.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace lumavert {
namespace {

// Lines centred in `width`, or around the widest line when `width` is not positive; returns the
// height used.
double layOut(QTextLayout& layout, double width)
{
    QTextOption option(width > 0 ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double y = 0;
    double widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width > 0 ? width : 1e6);
        widest = std::max(widest, line.naturalTextWidth());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (width <= 0) {
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine line = layout.lineAt(i);
            line.setPosition(QPointF((widest - line.naturalTextWidth()) / 2, line.y()));
        }
    }
    return y;
}

} // namespace

std::optional<std::pair<int, int>> AccentHeadline::accentRange(
    const QString& text, const QString& word)
{
    if (word.isEmpty())
        return std::nullopt;
    const int start = int(text.indexOf(word, 0, Qt::CaseSensitive));
    if (start < 0)
        return std::nullopt;
    return std::make_pair(start, int(word.size()));
}

AccentHeadline::AccentHeadline(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QFont AccentHeadline::headlineFont() const
{
    QFont font = Typography::font(m_size, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return font;
}

void AccentHeadline::paint(QPainter* painter)
{
    const auto range = accentRange(m_text, m_accentWord);
    QList<QTextLayout::FormatRange> formats;
    QTextLayout::FormatRange all;
    all.start = 0;
    all.length = int(m_text.size());
    all.format.setForeground(m_ink);
    formats.append(all);
    if (range) {
        // The gradient spans the word where it is laid out, from its leading to trailing edge;
        // colour does not change the layout, so a first pass finds it.
        QTextLayout measure(m_text, headlineFont());
        layOut(measure, width());
        const QTextLine line = measure.lineForTextPosition(range->first);
        const double x0 = line.cursorToX(range->first);
        const QTextLine endLine = measure.lineForTextPosition(range->first + range->second);
        const double x1 = endLine.cursorToX(range->first + range->second);
        QLinearGradient gradient(QPointF(std::min(x0, x1), 0), QPointF(std::max(x0, x1) + 0.01, 0));
        const QList<QColor> colors = ThemeRuntime::aiColors();
        for (int i = 0; i < colors.size(); ++i)
            gradient.setColorAt(
                colors.size() == 1 ? 0 : double(i) / (colors.size() - 1), colors[i]);
        QTextLayout::FormatRange word;
        word.start = range->first;
        word.length = range->second;
        word.format.setForeground(QBrush(gradient));
        formats.append(word);
    }
    QTextLayout layout(m_text, headlineFont());
    layout.setFormats(formats);
    layOut(layout, width());
    painter->setRenderHint(QPainter::TextAntialiasing);
    layout.draw(painter, QPointF(0, 0));
}

void AccentHeadline::setText(const QString& text)
{
    m_text = text;
    changed();
}

void AccentHeadline::setAccentWord(const QString& word)
{
    m_accentWord = word;
    changed();
}

void AccentHeadline::setFontSize(double size)
{
    m_size = size;
    changed();
}

void AccentHeadline::setInkColor(const QColor& color)
{
    m_ink = color;
    changed();
}

void AccentHeadline::changed()
{
    QTextLayout natural(m_text, headlineFont());
    double widest = 0;
    layOut(natural, 0);
    for (int i = 0; i < natural.lineCount(); ++i)
        widest = std::max(widest, natural.lineAt(i).naturalTextWidth());
    setImplicitWidth(std::ceil(widest));
    QTextLayout wrapped(m_text, headlineFont());
    setImplicitHeight(std::ceil(layOut(wrapped, width() > 0 ? width() : widest)));
    update();
    emit inputsChanged();
}

void AccentHeadline::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) {
        QTextLayout wrapped(m_text, headlineFont());
        setImplicitHeight(std::ceil(layOut(wrapped, newGeometry.width())));
    }
}

} // namespace lumavert
