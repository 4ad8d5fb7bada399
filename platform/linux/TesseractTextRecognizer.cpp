#include "platform/linux/TesseractTextRecognizer.h"

#include <QLoggingCategory>

#include <tesseract/capi.h>

#include <memory>
#include <vector>

namespace lumavert {

#define LUMAVERT_TESSERACT_FUNCTIONS(X)                                                            \
    X(TessBaseAPICreate)                                                                           \
    X(TessBaseAPIDelete)                                                                           \
    X(TessBaseAPIInit4)                                                                            \
    X(TessBaseAPISetPageSegMode)                                                                   \
    X(TessBaseAPISetImage)                                                                         \
    X(TessBaseAPISetSourceResolution)                                                              \
    X(TessBaseAPIRecognize)                                                                        \
    X(TessBaseAPIGetIterator)                                                                      \
    X(TessBaseAPIEnd)                                                                              \
    X(TessResultIteratorDelete)                                                                    \
    X(TessResultIteratorNext)                                                                      \
    X(TessResultIteratorGetUTF8Text)                                                               \
    X(TessResultIteratorGetPageIteratorConst)                                                      \
    X(TessPageIteratorBoundingBox)                                                                 \
    X(TessDeleteText)                                                                              \
    X(TessMonitorCreate)                                                                           \
    X(TessMonitorDelete)                                                                           \
    X(TessMonitorSetCancelFunc)                                                                    \
    X(TessMonitorSetCancelThis)                                                                    \
    X(TessMonitorGetProgress)

struct TesseractTextRecognizer::Api
{
    LUMAVERT_TESSERACT_FUNCTIONS(LUMAVERT_LAZY_FIELD)
};

namespace {

Q_LOGGING_CATEGORY(lcTesseract, "ai.lumavert.mac.textrecognition")

// A picture taken at twice the screen's scale reads at about this resolution.
constexpr int sourceDPI = 144;

bool resolve(LazyLibrary& library, TesseractTextRecognizer::Api& api)
{
    bool complete = true;
    LUMAVERT_TESSERACT_FUNCTIONS(LUMAVERT_LAZY_RESOLVE)
    return complete;
}

// The engine's monitor with the caller's watch beside it; the engine hands it back to checkIn.
struct Monitor
{
    const TesseractTextRecognizer::Api* api = nullptr;
    ETEXT_DESC* engine = nullptr;
    const TextRecognizer::Watch* watch = nullptr;
    int reported = -1;
};

bool checkIn(void* data, int)
{
    auto* monitor = static_cast<Monitor*>(data);
    const TextRecognizer::Watch& watch = *monitor->watch;
    const int percent = monitor->api->TessMonitorGetProgress(monitor->engine);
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

TesseractTextRecognizer::TesseractTextRecognizer(const char* library)
    : m_library({ library ? library : LUMAVERT_TESSERACT_LIBRARY })
{
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

const TesseractTextRecognizer::Api* TesseractTextRecognizer::api() const
{
    std::call_once(m_resolved, [this] {
        auto api = std::make_unique<Api>();
        if (resolve(m_library, *api))
            m_api = std::move(api);
        else
            qCWarning(lcTesseract) << "tesseract is not installed";
    });
    return m_api.get();
}

QList<TextRecognizer::Line> TesseractTextRecognizer::lines(
    const QImage& image, bool arabicScript, const Watch& watch) const
{
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return {};
    const Api* tess = api();
    if (!tess)
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);

    const auto deleteApi = [tess](TessBaseAPI* handle) { tess->TessBaseAPIDelete(handle); };
    const std::unique_ptr<TessBaseAPI, decltype(deleteApi)> handle(
        tess->TessBaseAPICreate(), deleteApi);
    // Without the dictionaries the engine keeps what it saw, as it should for Arabic script.
    std::vector<char*> names;
    std::vector<char*> values;
    char loadSystem[] = "load_system_dawg";
    char loadFrequent[] = "load_freq_dawg";
    char off[] = "0";
    if (arabicScript) {
        names = { loadSystem, loadFrequent };
        values = { off, off };
    }
    const char* languages = arabicScript ? "ara+fas+eng" : "eng";
    if (tess->TessBaseAPIInit4(handle.get(), nullptr, languages, tesseract::OEM_LSTM_ONLY, nullptr,
            0, names.data(), values.data(), names.size(), FALSE)
        != 0) {
        qCWarning(lcTesseract) << "tesseract could not start with" << languages;
        return {};
    }
    tess->TessBaseAPISetPageSegMode(handle.get(), tesseract::PSM_AUTO);
    tess->TessBaseAPISetImage(
        handle.get(), gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    tess->TessBaseAPISetSourceResolution(handle.get(), sourceDPI);
    if (isStopped(watch))
        return {};
    const auto deleteMonitor = [tess](ETEXT_DESC* engine) { tess->TessMonitorDelete(engine); };
    const std::unique_ptr<ETEXT_DESC, decltype(deleteMonitor)> engine(
        tess->TessMonitorCreate(), deleteMonitor);
    Monitor monitor { tess, engine.get(), &watch };
    tess->TessMonitorSetCancelFunc(engine.get(), &checkIn);
    tess->TessMonitorSetCancelThis(engine.get(), &monitor);
    // A stopped reading may still return what it had; it is dropped all the same.
    if (tess->TessBaseAPIRecognize(handle.get(), engine.get()) != 0 || isStopped(watch)) {
        tess->TessBaseAPIEnd(handle.get());
        return {};
    }

    QList<Line> found;
    const auto deleteIterator
        = [tess](TessResultIterator* it) { tess->TessResultIteratorDelete(it); };
    const std::unique_ptr<TessResultIterator, decltype(deleteIterator)> it(
        tess->TessBaseAPIGetIterator(handle.get()), deleteIterator);
    if (it) {
        do {
            char* text = tess->TessResultIteratorGetUTF8Text(it.get(), tesseract::RIL_TEXTLINE);
            const QString line = QString::fromUtf8(text).trimmed();
            if (text)
                tess->TessDeleteText(text);
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!text
                || !tess->TessPageIteratorBoundingBox(
                    tess->TessResultIteratorGetPageIteratorConst(it.get()), tesseract::RIL_TEXTLINE,
                    &left, &top, &right, &bottom))
                continue;
            if (line.isEmpty())
                continue;
            found.append({ line, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) });
        } while (tess->TessResultIteratorNext(it.get(), tesseract::RIL_TEXTLINE));
    }
    tess->TessBaseAPIEnd(handle.get());
    return found;
}

} // namespace lumavert
