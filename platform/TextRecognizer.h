#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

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

    virtual ~TextRecognizer() = default;

    // The lines found, in the recognizer's own order; empty when it finds nothing or fails.
    // `arabicScript` reads Arabic and Persian beside English, with no dictionary correction;
    // otherwise English with the dictionary. Safe to call from any thread; may take seconds.
    virtual QList<Line> lines(const QImage& image, bool arabicScript) const = 0;

    // The process's recognizer; until one is installed, one that finds nothing.
    static std::shared_ptr<TextRecognizer> current();
    static void install(std::shared_ptr<TextRecognizer> recognizer);
};

} // namespace lumavert
