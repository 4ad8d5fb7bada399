#pragma once

#include "platform/LazyLibrary.h"
#include "platform/TextRecognizer.h"

#include <memory>
#include <mutex>

namespace lumavert {

// tesseract with its LSTM engine over the trained data of the system (Debian's
// tesseract-ocr-eng, -ara and -fas). Each call starts its own engine, so calls may overlap. The
// engine's own monitor reports the progress and asks whether to stop, between words. The library
// is opened at the first reading; without it nothing is read.
class TesseractTextRecognizer final : public TextRecognizer
{
public:
    // `library`: the file name to open; null for the one the build was made against.
    explicit TesseractTextRecognizer(const char* library = nullptr);
    ~TesseractTextRecognizer() override;

    QList<Line> lines(const QImage& image, bool arabicScript, const Watch& watch) const override;

    struct Api;

private:
    const Api* api() const;

    mutable LazyLibrary m_library;
    mutable std::once_flag m_resolved;
    mutable std::unique_ptr<Api> m_api;
};

} // namespace lumavert
