#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumavert {

// The brand mark, a pencil glyph: in one colour, or in the AI gradient when none is given.
// Without its image every mark draws the pencil symbol instead.
class LumavertMark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MarkCanvas)
    Q_PROPERTY(double size READ markSize WRITE setMarkSize NOTIFY inputsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY inputsChanged)
    // The primary colour the fallback symbol takes when no colour is given.
    Q_PROPERTY(QColor primaryColor READ primaryColor WRITE setPrimaryColor NOTIFY inputsChanged)
public:
    // The image as a one-colour template (its alpha), or nothing when the file is missing or
    // unreadable.
    static std::optional<QImage> load(const QString& path);
    // Loaded on the first drawing of any mark; the outcome, found or not, is kept.
    static const std::optional<QImage>& brandImage();

    explicit LumavertMark(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    // Draws with a given template, or the fallback symbol when there is none.
    void paintWith(QPainter* painter, const std::optional<QImage>& image);

    double markSize() const { return m_size; }
    void setMarkSize(double size);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor primaryColor() const { return m_primary; }
    void setPrimaryColor(const QColor& color);

signals:
    void inputsChanged();

private:
    double m_size = 24;
    QColor m_color;
    QColor m_primary;
};

} // namespace lumavert
