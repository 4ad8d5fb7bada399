#pragma once

#include "app/writing/WritingToolsModel.h"
#include "core/cloud/GeminiClient.h"
#include "platform/Clock.h"
#include "platform/TextRecognizer.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Reads text that applications do not share: the user drags a box over any screen, only that
// box is pictured and read by the text recognizer, and the writing tools get the text as a
// read-only selection. Main thread only, except the recognition itself.
namespace TextLens {

enum class Failure {
    // No usable box: cancelled, on no screen, or too small once clipped.
    cancelled,
    noPermission,
    captureFailed,
    noText,
};

struct Reading
{
    // As the recognizer gave it; never empty or only white space.
    QString text;
    // The captured box in desktop coordinates, clipped to one screen.
    QRect rect;
    // PNG, at most 2000 pixels on its longer side; empty when encoding failed.
    QByteArray image;
    bool operator==(const Reading&) const = default;
};

// What the user is told of a failed reading; none when they are told nothing.
std::optional<QString> notice(Failure failure);

// Puts an overlay on every screen and waits for a box in desktop coordinates; none when the
// user cancels (Escape, a right click, a click without a drag) or another lens run starts.
QCoro::Task<std::optional<QRect>> pickBox();
// Whether a lens run has its overlays up.
bool isPicking();
// Whether a box is being read; one reading runs at a time.
bool isReading();
// Ends the open lens run, if any, as cancelled, and stops a reading in progress.
void cancel();

// Pictures the box and reads it on the lens's own worker, one reading at a time. While it reads,
// a capsule over the box shows how far it has come, and Escape (anywhere) stops it: then it
// ends as cancelled.
QCoro::Task<tl::expected<Reading, Failure>> read(QRect box, Clock& clock = Clock::system());
// The name Escape is bound under while a reading runs.
inline const QString stopShortcutName = QStringLiteral("textLensStop");

// The picture of the clipped box at the screen's scale, never below two pixels per point, and
// smaller where that would pass the recognizer's bound (LensRegion::recognitionScale).
std::optional<QImage> capture(const QRect& box, double devicePixelRatio);
// The text of a picture in reading order; empty when nothing was found or the watch stopped
// it. Runs off the main thread.
QString recognize(
    const QImage& picture, bool arabicScript, const TextRecognizer::Watch& watch = {});
QByteArray pngData(const QImage& picture);

QStringList preferredLanguages();
bool arabicScriptPreferred();

inline const QString geminiPrompt = QStringLiteral(
    "Transcribe all the text in this image exactly as written, in its own language and script, "
    "keeping its line breaks. Do not translate or correct it. Output only the text, nothing "
    "else. If there is no text, output nothing.");
inline constexpr double geminiTimeoutSeconds = 30;

// A second reading of a lens picture by the writing model, through the client and the endpoint
// every other request uses; the answer trimmed. Failures of the client come back unchanged.
QCoro::Task<GeminiClient::Result<QString>> readWithGemini(
    std::shared_ptr<GeminiClient> client, QByteArray png);
// The same, in the form the writing-tools model asks for.
std::function<QCoro::Task<WritingToolsModel::LensReading>(QByteArray)> geminiReader(
    std::shared_ptr<GeminiClient> client);

// X11 lets every program picture the screen, so there is no permission to grant and no
// settings page to open: the button that would open it is not shown.
bool canOpenScreenRecordingSettings();
void openScreenRecordingSettings();

} // namespace TextLens
} // namespace lumavert
