#include "app/writing/lens/TextLens.h"

#include "app/writing/lens/LensOverlayWindow.h"
#include "app/writing/lens/LensProgressWindow.h"
#include "app/writing/lens/LensRegion.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/foundation/SerialQueue.h"
#include "core/foundation/SettingsStore.h"
#include "core/writing/TextLensLayout.h"
#include "core/writing/WritingToolsEngine.h"
#include "platform/GlobalShortcuts.h"
#include "platform/ScreenGrab.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QFuture>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QScreen>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <memory>
#include <vector>

namespace lumavert::TextLens {
namespace {

// The open lens run: its overlays and the box it waits for. Parented to the application, so it
// goes before Qt does; a run that is still open then ends as cancelled.
class LensRun final : public QObject
{
public:
    explicit LensRun(QObject* parent)
        : QObject(parent)
    {
        m_promise.start();
    }
    ~LensRun() override
    {
        m_destroying = true;
        finish(std::nullopt);
    }

    QFuture<std::optional<QRect>> future() { return m_promise.future(); }

    void present()
    {
        const QPoint mouse = QCursor::pos();
        const auto screens = QGuiApplication::screens();
        for (QScreen* screen : screens) {
            const bool underMouse = screen->geometry().contains(mouse);
            // The frozen picture; without one the overlay is only a dimming.
            const auto picture
                = ScreenGrab::current()->grab(screen->geometry(), screen->devicePixelRatio());
            auto* window = new LensOverlayWindow(screen, picture.value_or(QImage()), underMouse);
            connect(window, &LensOverlayWindow::finished, this, [this](std::optional<QRectF> box) {
                finish(box ? std::optional(box->toAlignedRect()) : std::nullopt);
            });
            m_overlays.emplace_back(window);
            window->show();
        }
        QPointer<LensOverlayWindow> key;
        for (LensOverlayWindow* window : m_overlays)
            if (window->showsHint()) {
                key = window;
                break;
            }
        if (!key && !m_overlays.empty())
            key = m_overlays.front();
        if (key)
            key->setKeyboardOwner(true);
        if (!m_overlays.empty()) {
            QGuiApplication::setOverrideCursor(Qt::CrossCursor);
            m_cursorPushed = true;
        }
    }

    void finish(std::optional<QRect> box)
    {
        if (m_finished)
            return;
        m_finished = true;
        if (m_cursorPushed)
            QGuiApplication::restoreOverrideCursor();
        m_cursorPushed = false;
        for (auto& window : m_overlays) {
            if (!window)
                continue;
            window->hide();
            // Called from the window's own event handler: it goes once that has returned.
            window->deleteLater();
        }
        m_overlays.clear();
        m_promise.addResult(box);
        m_promise.finish();
        if (!m_destroying)
            deleteLater();
    }

    bool finished() const { return m_finished; }

private:
    QPromise<std::optional<QRect>> m_promise;
    std::vector<QPointer<LensOverlayWindow>> m_overlays;
    bool m_cursorPushed = false;
    bool m_finished = false;
    bool m_destroying = false;
};

QPointer<LensRun>& openRun()
{
    static QPointer<LensRun> run;
    return run;
}

// The reading in progress: how far it has come and whether it was asked to stop. The worker
// writes the atomics; the capsule is touched on the main thread only.
struct ReadingJob
{
    std::atomic<bool> stopped { false };
    QPointer<LensProgressWindow> progress;
};

std::shared_ptr<ReadingJob>& currentJob()
{
    static std::shared_ptr<ReadingJob> job;
    return job;
}

// One worker for every reading, so that two never run side by side. Never destroyed: a reading
// still running at quit must not hold the exit up.
SerialQueue& readingQueue()
{
    static auto* queue = new SerialQueue(QStringLiteral("ai.lumavert.lens.reading"));
    return *queue;
}

TextRecognizer::Watch watchFor(const std::shared_ptr<ReadingJob>& job)
{
    TextRecognizer::Watch watch;
    watch.advanced = [weak = std::weak_ptr<ReadingJob>(job)](int percent) {
        postTo(QCoreApplication::instance(), [weak, percent] {
            if (const auto job = weak.lock(); job && job->progress)
                job->progress->setPercent(percent);
        });
    };
    watch.stopped = [job] { return job->stopped.load(); };
    return watch;
}

QCoro::Task<std::optional<QRect>> awaitBox(QFuture<std::optional<QRect>> future)
{
    // Every run adds its box before it finishes, so the future always holds one.
    co_return co_await future;
}

QCoro::Task<WritingToolsModel::LensReading> readForModel(
    std::shared_ptr<GeminiClient> client, QByteArray png)
{
    const auto answer = co_await readWithGemini(std::move(client), std::move(png));
    if (!answer)
        co_return tl::unexpected(WritingToolsModel::LensFailure::unreachable);
    co_return *answer;
}

} // namespace

std::optional<QString> notice(Failure failure)
{
    switch (failure) {
    case Failure::cancelled:
    case Failure::noPermission:
        return std::nullopt;
    case Failure::captureFailed:
        return QStringLiteral("Couldn't read the screen there. Some apps block screen pictures.");
    case Failure::noText:
        return QStringLiteral("No text found in that area. Try a box around the words.");
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QRect>> pickBox()
{
    cancel();
    auto* run = new LensRun(QCoreApplication::instance());
    openRun() = run;
    QFuture<std::optional<QRect>> future = run->future();
    run->present();
    return awaitBox(std::move(future));
}

bool isPicking()
{
    const QPointer<LensRun>& run = openRun();
    return run && !run->finished();
}

bool isReading()
{
    return currentJob() != nullptr;
}

void cancel()
{
    if (QPointer<LensRun>& run = openRun(); run && !run->finished())
        run->finish(std::nullopt);
    if (const auto& job = currentJob())
        job->stopped = true;
}

QCoro::Task<tl::expected<Reading, Failure>> read(QRect box, Clock& clock)
{
    if (!ScreenGrab::current()->permitted())
        co_return tl::unexpected(Failure::noPermission);
    QList<QRect> geometries;
    QList<double> ratios;
    for (QScreen* screen : QGuiApplication::screens()) {
        geometries.append(screen->geometry());
        ratios.append(screen->devicePixelRatio());
    }
    const auto index = LensRegion::screenFor(QRectF(box), geometries);
    if (!index)
        co_return tl::unexpected(Failure::cancelled);
    const auto clipped = LensRegion::clippedBox(QRectF(box), geometries[*index]);
    if (!clipped)
        co_return tl::unexpected(Failure::cancelled);
    const double ratio = ratios[*index];

    // Time for the overlays to leave the screen, and the windows below them to draw again.
    co_await clock.sleep(std::chrono::milliseconds(60));
    const QImage image = capture(*clipped, ratio).value_or(QImage());
    if (image.isNull())
        co_return tl::unexpected(Failure::captureFailed);

    auto job = std::make_shared<ReadingJob>();
    currentJob() = job;
    const auto shortcuts = GlobalShortcuts::current();
    // A desktop that gives no lone Escape (the portal's shortcuts) leaves the reading to end.
    const bool stoppable = shortcuts->bind(stopShortcutName, QKeyCombination(Qt::Key_Escape));
    // The picture is taken: the capsule may cover the box now.
    auto* progress = new LensProgressWindow(clipped->center(), geometries[*index], stoppable);
    job->progress = progress;
    // Heard while the capsule shows; it goes with the reading.
    QObject::connect(
        shortcuts.get(), &GlobalShortcuts::triggered, progress, [job](const QString& name) {
            if (name != stopShortcutName)
                return;
            job->stopped = true;
            if (job->progress)
                job->progress->hide();
        });
    progress->show();
    const auto ending = qScopeGuard([job, shortcuts, progress] {
        shortcuts->bind(stopShortcutName, std::nullopt);
        delete progress;
        if (currentJob() == job)
            currentJob().reset();
    });

    auto recognizing = [image, arabic = arabicScriptPreferred(), watch = watchFor(job)] {
        return recognize(image, arabic, watch);
    };
    QFuture<QString> recognition = readingQueue().run(std::move(recognizing));
    co_await recognition;
    if (job->stopped) {
        qCInfo(Log::session()) << "text lens: the reading was stopped";
        co_return tl::unexpected(Failure::cancelled);
    }
    // Named values only: GCC 12 destroys an aggregate made in a co_return twice.
    Reading reading;
    reading.text = recognition.result();
    if (reading.text.trimmed().isEmpty())
        co_return tl::unexpected(Failure::noText);
    reading.rect = *clipped;
    reading.image = pngData(image);
    co_return reading;
}

std::optional<QImage> capture(const QRect& box, double devicePixelRatio)
{
    auto picture = ScreenGrab::current()->grab(
        box, LensRegion::recognitionScale(QSizeF(box.size()), devicePixelRatio));
    if (!picture || picture->isNull()) {
        if (picture)
            qCWarning(Log::session()) << "text lens: capture failed: empty picture";
        return std::nullopt;
    }
    return picture;
}

QString recognize(const QImage& picture, bool arabicScript, const TextRecognizer::Watch& watch)
{
    if (picture.isNull())
        return {};
    const QList<TextRecognizer::Line> found
        = TextRecognizer::current()->lines(picture, arabicScript, watch);
    const QList<QRectF> boxes = LensRegion::normalisedBoxes(found, picture.size());
    QList<TextLensLayout::Line> lines;
    for (qsizetype i = 0; i < found.size(); ++i)
        lines.append({ found[i].text, boxes[i] });
    QString text = TextLensLayout::text(lines);
    if (arabicScript && TextLensLayout::hasArabicScript(text))
        text = TextLensLayout::persianLetters(text);
    return text;
}

QByteArray pngData(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QSize stored = LensRegion::storedSize(picture.size());
    const QImage image = stored == picture.size()
        ? picture
        : picture.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

QStringList preferredLanguages()
{
    return QLocale::system().uiLanguages();
}

bool arabicScriptPreferred()
{
    return LensRegion::prefersArabicScript(preferredLanguages());
}

QCoro::Task<GeminiClient::Result<QString>> readWithGemini(
    std::shared_ptr<GeminiClient> client, QByteArray png)
{
    const QUrl endpoint = SettingsStore().geminiConfig().endpoint;
    std::vector<ModelImage> images { ModelImage { std::move(png), QStringLiteral("image/png") } };
    const auto answer
        = co_await client->generateText(geminiPrompt, WritingToolsEngine::defaultModel, endpoint,
            geminiTimeoutSeconds, std::nullopt, std::move(images));
    if (!answer)
        co_return tl::unexpected(answer.error());
    co_return answer->text.trimmed();
}

std::function<QCoro::Task<WritingToolsModel::LensReading>(QByteArray)> geminiReader(
    std::shared_ptr<GeminiClient> client)
{
    return [client](QByteArray png) { return readForModel(client, std::move(png)); };
}

bool canOpenScreenRecordingSettings()
{
    return false;
}

void openScreenRecordingSettings() { }

} // namespace lumavert::TextLens
