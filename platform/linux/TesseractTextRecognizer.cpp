#include "platform/linux/TesseractTextRecognizer.h"

#include <QLoggingCategory>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <string>
#include <vector>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcTesseract, "ai.lumavert.mac.textrecognition")

// A picture taken at twice the screen's scale reads at about this resolution.
constexpr int sourceDPI = 144;

// The engine's monitor with the caller's watch beside it; the engine hands it back to checkIn.
struct Monitor
{
    tesseract::ETEXT_DESC engine;
    const TextRecognizer::Watch* watch = nullptr;
    int reported = -1;
};

bool checkIn(void* data, int)
{
    auto* monitor = static_cast<Monitor*>(data);
    const TextRecognizer::Watch& watch = *monitor->watch;
    const int percent = monitor->engine.progress;
    if (watch.advanced && percent > monitor->reported) {
        monitor->reported = percent;
        watch.advanced(percent);
    }
    return watch.stopped && watch.stopped();
}

bool isStopped(const TextRecognizer::Watch& watch)
{
    return watch.stopped && watch.stopped();
}

} // namespace

QList<TextRecognizer::Line> TesseractTextRecognizer::lines(
    const QImage& image, bool arabicScript, const Watch& watch) const
{
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);

    tesseract::TessBaseAPI api;
    // Without the dictionaries the engine keeps what it saw, as it should for Arabic script.
    std::vector<std::string> names;
    std::vector<std::string> values;
    if (arabicScript) {
        names = { "load_system_dawg", "load_freq_dawg" };
        values = { "0", "0" };
    }
    const char* languages = arabicScript ? "ara+fas+eng" : "eng";
    if (api.Init(nullptr, languages, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false)
        != 0) {
        qCWarning(lcTesseract) << "tesseract could not start with" << languages;
        return {};
    }
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    api.SetSourceResolution(sourceDPI);
    if (isStopped(watch))
        return {};
    Monitor monitor;
    monitor.watch = &watch;
    monitor.engine.cancel = &checkIn;
    monitor.engine.cancel_this = &monitor;
    // A stopped reading may still return what it had; it is dropped all the same.
    if (api.Recognize(&monitor.engine) != 0 || isStopped(watch)) {
        api.End();
        return {};
    }

    QList<Line> found;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!text || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                continue;
            const QString line = QString::fromUtf8(text.get()).trimmed();
            if (line.isEmpty())
                continue;
            found.append({ line, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) });
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.End();
    return found;
}

} // namespace lumavert
