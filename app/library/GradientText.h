#pragma once

#include <QFont>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// One line of plain text filled with a gradient from its leading to its trailing edge, shrunk
// down to `minimumScale` of its font size to fit the width, then cut.
class GradientText : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY inputsChanged)
    Q_PROPERTY(double minimumScale READ minimumScale WRITE setMinimumScale NOTIFY inputsChanged)
    // The pixel size the text is drawn at for the current width.
    Q_PROPERTY(double fittedSize READ fittedSize NOTIFY inputsChanged)
public:
    // The largest size from the font's own down to `minimumScale` of it at which `text` fits
    // `width`; the smallest when none does.
    static double fit(const QString& text, QFont font, double width, double minimumScale);

    explicit GradientText(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QVariantList colors() const { return m_colors; }
    void setColors(const QVariantList& colors);
    double minimumScale() const { return m_minimumScale; }
    void setMinimumScale(double scale);
    double fittedSize() const;

signals:
    void inputsChanged();

private:
    void measure();

    QString m_text;
    QFont m_font;
    QVariantList m_colors;
    double m_minimumScale = 1;
};

} // namespace lumavert
