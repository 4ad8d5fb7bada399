#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace lumavert {

// A large centred headline with its first occurrence of one word painted in the AI gradient.
// Drawn as plain text: nothing in it is read as markup.
class AccentHeadline : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AccentHeadlineText)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    Q_PROPERTY(QString accentWord READ accentWord WRITE setAccentWord NOTIFY inputsChanged)
    Q_PROPERTY(double size READ fontSize WRITE setFontSize NOTIFY inputsChanged)
    Q_PROPERTY(QColor inkColor READ inkColor WRITE setInkColor NOTIFY inputsChanged)
    Q_PROPERTY(bool accentFound READ accentFound NOTIFY inputsChanged)
public:
    // Start and length of the first exact, case-sensitive occurrence; nothing for an empty word.
    static std::optional<std::pair<int, int>> accentRange(const QString& text, const QString& word);

    explicit AccentHeadline(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString accentWord() const { return m_accentWord; }
    void setAccentWord(const QString& word);
    double fontSize() const { return m_size; }
    void setFontSize(double size);
    QColor inkColor() const { return m_ink; }
    void setInkColor(const QColor& color);
    bool accentFound() const { return accentRange(m_text, m_accentWord).has_value(); }

signals:
    void inputsChanged();

private:
    QFont headlineFont() const;
    void changed();
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

    QString m_text;
    QString m_accentWord;
    double m_size = 28;
    QColor m_ink;
};

} // namespace lumavert
