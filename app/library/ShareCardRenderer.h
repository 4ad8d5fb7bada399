#pragma once

#include "app/library/ShareCardPalette.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace lumavert {

// Draws a share card: its headline and period at the top, an optional large figure, an
// optional panel of rows with bars, and the signature at the foot, on the palette's backdrop.
// One drawing serves the sheet's preview and the picture that is shared, so both look alike.
class ShareCardRenderer
{
public:
    struct Row
    {
        QString label;
        QString value;
        std::optional<double> fraction;
        bool operator==(const Row&) const = default;
    };
    // What a card shows; no dictated text ever reaches it.
    struct Card
    {
        QString headline;
        QString period;
        std::optional<QString> hero;
        std::optional<QString> heroLabel;
        std::vector<Row> rows;
        bool operator==(const Card&) const = default;
    };

    // Where the parts of a card lie, in points of the card.
    struct Layout
    {
        double headlineSize = 0;
        int headlineLines = 0;
        QRectF headline;
        std::optional<QRectF> hero;
        std::optional<QRectF> panel;
        // One per row with a fraction, in row order.
        std::vector<QRectF> barTracks;
        std::vector<QRectF> barFills;
        QRectF signature;
    };

    static constexpr double width = 540;
    static constexpr double height = 675;
    static constexpr double scale = 2;
    static constexpr double padding = 40;
    static constexpr double panelPadding = 16;
    static constexpr double barMinimum = 6;

    // The web address in the signature, set when the program is built.
    static QString webAddress();
    static QString tagline() { return QStringLiteral("I talk. Lumavert types."); }

    // The headline's size: 30 points, shrunk as far as 21 when two lines cannot hold it.
    static double headlineSize(const QString& headline);
    static double barFillWidth(double fullWidth, double fraction);
    static Layout layout(const Card& card);

    // Draws the card into a painter whose units are the card's points (540 by 675).
    static void paint(QPainter& painter, const Card& card, const ShareCardPalette& palette);
    // The picture: 1080 by 1350 pixels at a pixel ratio of 2, opaque.
    static QImage render(const Card& card, const ShareCardPalette& palette);
    // PNG bytes of a picture; empty when encoding fails.
    static QByteArray png(const QImage& image);
    // The gradient backdrop alone over `rect`.
    static void paintBackdrop(
        QPainter& painter, const QRectF& rect, const ShareCardPalette& palette);
};

} // namespace lumavert
