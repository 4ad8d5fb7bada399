#pragma once

#include "platform/TextRecognizer.h"

namespace lumavert {

// tesseract with its LSTM engine over the trained data of the system (Debian's
// tesseract-ocr-eng, -ara and -fas). Each call starts its own engine, so calls may overlap. The
// engine's own monitor reports the progress and asks whether to stop, between words.
class TesseractTextRecognizer final : public TextRecognizer
{
public:
    QList<Line> lines(const QImage& image, bool arabicScript, const Watch& watch) const override;
};

} // namespace lumavert
