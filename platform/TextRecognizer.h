#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace lumavert {

// Reads printed text from a picture, line by line.
class TextRecognizer
{
public:
    struct Line
    {
        QString text;
        // In the picture's pixels, origin at its top left.
        QRect box;
        bool operator==(const Line&) const = default;
    };

    // What the caller learns of a reading while it runs, and how it ends one early. Both are
    // called on the reading's own thread; either may be empty.
    struct Watch
    {
        // How far the reading has come, 0 to 100, whenever that grows.
        std::function<void(int percent)> advanced;
        // Asked often; true ends the reading with no lines.
        std::function<bool()> stopped;
    };

    virtual ~TextRecognizer() = default;

    // The lines found, in the recognizer's own order; empty when it finds nothing, fails or is
    // stopped. `arabicScript` reads Arabic and Persian beside English, with no dictionary
    // correction; otherwise English with the dictionary. Safe to call from any thread; may take
    // seconds.
    virtual QList<Line> lines(const QImage& image, bool arabicScript, const Watch& watch) const = 0;

    // The process's recognizer; until one is installed, one that finds nothing.
    static std::shared_ptr<TextRecognizer> current();
    static void install(std::shared_ptr<TextRecognizer> recognizer);
};

} // namespace lumavert
