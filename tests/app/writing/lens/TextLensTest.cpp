#include "app/writing/lens/TextLens.h"
#include "app/writing/lens/LensOverlayWindow.h"
#include "app/writing/lens/LensProgressWindow.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeGlobalShortcuts.h"
#include "platform/fake/FakeScreenGrab.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

#include <memory>
#include <thread>

namespace lumavert {
namespace {

using Result = tl::expected<TextLens::Reading, TextLens::Failure>;

QCoro::Task<void> readInto(QRect box, Clock* clock, std::optional<Result>* result)
{
    *result = co_await TextLens::read(box, *clock);
}

QCoro::Task<void> pickInto(std::optional<std::optional<QRect>>* box)
{
    *box = co_await TextLens::pickBox();
}

class TextLensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScreenGrab::install(grab);
        TextRecognizer::install(recognizer);
        screen = QGuiApplication::primaryScreen()->geometry();
    }
    void TearDown() override
    {
        TextLens::cancel();
        ScreenGrab::install(nullptr);
        TextRecognizer::install(nullptr);
    }

    // Runs one reading to its end on the fake clock.
    Result readBox(QRect box)
    {
        std::optional<Result> result;
        auto task = readInto(box, &clock, &result);
        clock.advance(std::chrono::milliseconds(60));
        EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }));
        return result.value_or(tl::unexpected(TextLens::Failure::cancelled));
    }

    std::shared_ptr<FakeScreenGrab> grab = std::make_shared<FakeScreenGrab>();
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    FakeClock clock;
    QRect screen;
};

TEST_F(TextLensTest, ReadingKeepsTheRecognisedTextTheClippedBoxAndAPicture)
{
    // Two lines of one row given right half first, and a paragraph further down.
    recognizer->setLines({
        { QStringLiteral("world"), QRect(220, 10, 150, 30) },
        { QStringLiteral("  Hello"), QRect(10, 12, 180, 30) },
        { QStringLiteral("Next paragraph"), QRect(10, 120, 300, 30) },
    });
    const QRect box(screen.right() - 99, 20, 200, 50);
    const Result result = readBox(box);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, QStringLiteral("Hello world\n\nNext paragraph"));
    EXPECT_EQ(result->rect, QRect(screen.right() - 99, 20, 100, 50));
    ASSERT_EQ(grab->calls().size(), 1u);
    EXPECT_EQ(grab->calls()[0].box, result->rect);
    EXPECT_EQ(grab->calls()[0].scale, 2.0);
    const QImage stored = QImage::fromData(result->image, "PNG");
    EXPECT_EQ(stored.size(), QSize(200, 100));
    ASSERT_EQ(recognizer->calls().size(), 1u);
    EXPECT_EQ(recognizer->calls()[0].size, QSize(200, 100));
}

TEST_F(TextLensTest, FailuresComeBackAsTheirCases)
{
    struct Case
    {
        const char* name;
        bool permitted;
        bool grabFails;
        QList<TextRecognizer::Line> lines;
        QRect box;
        TextLens::Failure failure;
        size_t grabs;
    };
    const QList<TextRecognizer::Line> blank { { QStringLiteral(" \n "), QRect(0, 0, 10, 10) } };
    const QList<TextRecognizer::Line> words { { QStringLiteral("words"), QRect(0, 0, 10, 10) } };
    const Case cases[] = {
        { "no permission", false, false, words, QRect(10, 10, 100, 100),
            TextLens::Failure::noPermission, 0 },
        { "on no screen", true, false, words, QRect(-900, -900, 100, 100),
            TextLens::Failure::cancelled, 0 },
        { "too small once clipped", true, false, words, QRect(-95, 10, 100, 100),
            TextLens::Failure::cancelled, 0 },
        { "capture fails", true, true, words, QRect(10, 10, 100, 100),
            TextLens::Failure::captureFailed, 1 },
        { "nothing recognised", true, false, {}, QRect(10, 10, 100, 100), TextLens::Failure::noText,
            1 },
        { "only white space", true, false, blank, QRect(10, 10, 100, 100),
            TextLens::Failure::noText, 1 },
    };
    for (const Case& c : cases) {
        grab = std::make_shared<FakeScreenGrab>();
        grab->allowed = c.permitted;
        grab->fails = c.grabFails;
        ScreenGrab::install(grab);
        recognizer->setLines(c.lines);
        const Result result = readBox(c.box);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error(), c.failure) << c.name;
        EXPECT_EQ(grab->calls().size(), c.grabs) << c.name;
    }
}

TEST_F(TextLensTest, ALargeBoxIsPicturedWithinTheRecognizersBound)
{
    // A whole full-HD screen at twice its scale: the largest picture a reading gets.
    constexpr qint64 fullHDAtTwice = 1920 * 1080 * 4;
    struct Case
    {
        const char* name;
        QSize box;
        double ratio;
        double scale;
    };
    const Case cases[] = {
        { "a few words", QSize(200, 50), 1, 2 },
        { "a whole full-HD screen", QSize(1920, 1080), 1, 2 },
        { "a whole 4K screen at its own scale", QSize(1920, 1080), 2, 2 },
        { "a whole 4K screen at scale 1", QSize(3840, 2160), 1, 1 },
        { "a whole 8K screen", QSize(7680, 4320), 1, 0.5 },
    };
    for (const Case& c : cases) {
        grab = std::make_shared<FakeScreenGrab>();
        ScreenGrab::install(grab);
        const auto picture = TextLens::capture(QRect(QPoint(0, 0), c.box), c.ratio);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_LE(qint64(picture->width()) * picture->height(), fullHDAtTwice) << c.name;
        ASSERT_EQ(grab->calls().size(), 1u) << c.name;
        EXPECT_NEAR(grab->calls()[0].scale, c.scale, 0.01) << c.name;
    }
}

LensProgressWindow* progressWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* progress = qobject_cast<LensProgressWindow*>(window);
            progress && progress->isVisible())
            return progress;
    return nullptr;
}

TEST_F(TextLensTest, AReadingShowsItsProgressAndEscapeStopsIt)
{
    auto shortcuts = std::make_shared<FakeGlobalShortcuts>();
    GlobalShortcuts::install(shortcuts);
    recognizer->setLines({ { QStringLiteral("words"), QRect(0, 0, 10, 10) } });
    // The reading comes 40 % of the way and then works on until it is stopped.
    recognizer->whileReading = [](const TextRecognizer::Watch& watch) {
        watch.advanced(40);
        while (!watch.stopped())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };

    std::optional<Result> result;
    auto task = readInto(QRect(10, 10, 200, 60), &clock, &result);
    clock.advance(std::chrono::milliseconds(60));
    ASSERT_TRUE(
        test::spinUntil([] { return progressWindow() && progressWindow()->percent() == 40; }));
    EXPECT_TRUE(TextLens::isReading());
    EXPECT_EQ(progressWindow()->text(),
        QStringLiteral("Reading the text\u2026 40%  \u00b7  Esc to stop"));
    EXPECT_TRUE(progressWindow()->geometry().intersects(QRect(10, 10, 200, 60)));
    EXPECT_TRUE(progressWindow()->flags().testFlag(Qt::WindowTransparentForInput));

    ASSERT_TRUE(shortcuts->press(QKeyCombination(Qt::Key_Escape)));
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->has_value()) << "a stopped reading gives no text";
    EXPECT_EQ(result->error(), TextLens::Failure::cancelled);
    EXPECT_FALSE(TextLens::isReading());
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_TRUE(shortcuts->bindings.empty()) << "Escape is let go with the reading";

    // The next reading runs as ever.
    recognizer->whileReading = {};
    const Result next = readBox(QRect(10, 10, 200, 60));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->text, QStringLiteral("words"));
    GlobalShortcuts::install(nullptr);
}

// Where the desktop gives no lone Escape (its portal's shortcuts), the capsule promises none:
// the reading runs to its end.
TEST_F(TextLensTest, WhereEscapeCantBeBoundTheProgressOffersNoStop)
{
    auto shortcuts = std::make_shared<FakeGlobalShortcuts>();
    shortcuts->refuses = true;
    GlobalShortcuts::install(shortcuts);
    recognizer->setLines({ { QStringLiteral("words"), QRect(0, 0, 10, 10) } });
    std::atomic<bool> finish { false };
    recognizer->whileReading = [&finish](const TextRecognizer::Watch& watch) {
        watch.advanced(40);
        while (!finish.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };

    std::optional<Result> result;
    auto task = readInto(QRect(10, 10, 200, 60), &clock, &result);
    clock.advance(std::chrono::milliseconds(60));
    ASSERT_TRUE(
        test::spinUntil([] { return progressWindow() && progressWindow()->percent() == 40; }));
    EXPECT_EQ(progressWindow()->text(), QStringLiteral("Reading the text\u2026 40%"));
    finish = true;
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->text, QStringLiteral("words"));
    GlobalShortcuts::install(nullptr);
}

TEST_F(TextLensTest, ArabicScriptReadingGetsPersianLettersOnlyWhenAsked)
{
    // Kaf, yeh and alef maksura, as an Arabic reader would give them.
    const QString arabic = QString::fromUtf8("\u0643\u062A\u0627\u0628 \u064A\u0639\u0644\u0649");
    const QString persian = QString::fromUtf8("\u06A9\u062A\u0627\u0628 \u06CC\u0639\u0644\u06CC");
    recognizer->setLines({ { arabic, QRect(0, 0, 100, 20) } });
    QImage picture(100, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_EQ(TextLens::recognize(picture, true), persian);
    EXPECT_EQ(TextLens::recognize(picture, false), arabic);
    const auto calls = recognizer->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].arabicScript);
    EXPECT_FALSE(calls[1].arabicScript);
    EXPECT_EQ(TextLens::recognize(QImage(), false), QString());
}

TEST_F(TextLensTest, StoredPictureIsScaledDownToItsLimitAndEmptyForNoPicture)
{
    QImage wide(3000, 1200, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    EXPECT_EQ(QImage::fromData(TextLens::pngData(wide), "PNG").size(), QSize(2000, 800));
    QImage small(1800, 1200, QImage::Format_RGB32);
    small.fill(Qt::gray);
    EXPECT_EQ(QImage::fromData(TextLens::pngData(small), "PNG").size(), QSize(1800, 1200));
    EXPECT_TRUE(TextLens::pngData(QImage()).isEmpty());
}

TEST_F(TextLensTest, OnlyCaptureAndTextFailuresAreTold)
{
    EXPECT_EQ(TextLens::notice(TextLens::Failure::cancelled), std::nullopt);
    EXPECT_EQ(TextLens::notice(TextLens::Failure::noPermission), std::nullopt);
    EXPECT_EQ(TextLens::notice(TextLens::Failure::captureFailed),
        QStringLiteral("Couldn't read the screen there. Some apps block screen pictures."));
    EXPECT_EQ(TextLens::notice(TextLens::Failure::noText),
        QStringLiteral("No text found in that area. Try a box around the words."));
    EXPECT_FALSE(TextLens::canOpenScreenRecordingSettings());
}

QList<LensOverlayWindow*> overlays()
{
    QList<LensOverlayWindow*> found;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* overlay = qobject_cast<LensOverlayWindow*>(window);
            overlay && overlay->isVisible())
            found.append(overlay);
    return found;
}

class LensPickTest : public TextLensTest
{
protected:
    // Starts a lens run whose box lands in `box`.
    void start(std::optional<std::optional<QRect>>& box) { m_tasks.push_back(pickInto(&box)); }

private:
    std::vector<QCoro::Task<void>> m_tasks;
};

TEST_F(LensPickTest, DragGivesTheBoxInDesktopCoordinatesAndClosesTheOverlays)
{
    std::optional<std::optional<QRect>> box;
    start(box);
    const auto shown = overlays();
    ASSERT_EQ(shown.size(), QGuiApplication::screens().size());
    EXPECT_TRUE(TextLens::isPicking());
    LensOverlayWindow* overlay = shown.front();
    const QPoint origin = overlay->geometry().topLeft();
    ASSERT_EQ(grab->calls().size(), size_t(shown.size())) << "each screen is pictured first";
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(overlay, QPoint(200, 150));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(100, 120));
    ASSERT_TRUE(test::spinUntil([&] { return box.has_value(); }));
    EXPECT_EQ(*box, QRect(origin + QPoint(100, 120), QSize(200, 80)));
    EXPECT_FALSE(TextLens::isPicking());
    EXPECT_TRUE(test::spinUntil([] { return overlays().isEmpty(); }));
}

TEST_F(LensPickTest, EveryCancelGestureEndsTheRunWithNoBox)
{
    const std::pair<const char*, std::function<void(LensOverlayWindow*)>> gestures[] = {
        { "Escape", [](LensOverlayWindow* w) { QTest::keyClick(w, Qt::Key_Escape); } },
        { "right click",
            [](LensOverlayWindow* w) { QTest::mousePress(w, Qt::RightButton, {}, QPoint(5, 5)); } },
        { "click without a drag",
            [](LensOverlayWindow* w) {
                QTest::mousePress(w, Qt::LeftButton, {}, QPoint(50, 50));
                QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(53, 50));
            } },
    };
    for (const auto& [name, gesture] : gestures) {
        std::optional<std::optional<QRect>> box;
        start(box);
        const auto shown = overlays();
        ASSERT_FALSE(shown.isEmpty()) << name;
        gesture(shown.front());
        ASSERT_TRUE(test::spinUntil([&] { return box.has_value(); })) << name;
        EXPECT_EQ(*box, std::nullopt) << name;
        EXPECT_TRUE(test::spinUntil([] { return overlays().isEmpty(); })) << name;
    }
}

TEST_F(LensPickTest, ANewRunCancelsTheOpenOne)
{
    std::optional<std::optional<QRect>> first;
    std::optional<std::optional<QRect>> second;
    start(first);
    start(second);
    ASSERT_TRUE(test::spinUntil([&] { return first.has_value(); }));
    EXPECT_EQ(*first, std::nullopt);
    EXPECT_FALSE(second.has_value());
    EXPECT_TRUE(TextLens::isPicking());
    EXPECT_TRUE(
        test::spinUntil([] { return overlays().size() == QGuiApplication::screens().size(); }));
    TextLens::cancel();
    ASSERT_TRUE(test::spinUntil([&] { return second.has_value(); }));
    EXPECT_EQ(*second, std::nullopt);
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

// The overlay over a screen, with its hint and with a box being drawn; saved for a person to
// look at when LUMAVERT_SCREENSHOT_DIR is set.
TEST(LensOverlayPaintTest, BoxShowsTheScreenUndimmedInsideTheDimming)
{
    QImage screen(800, 500, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        QFont font;
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(120, 300), QStringLiteral("Text that no application shares"));
    }
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    const std::pair<const char*, bool> states[] = { { "hint", false }, { "box", true } };
    for (const auto& [name, dragging] : states) {
        QImage drawn(screen.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&drawn);
        const auto start = dragging ? std::optional(QPointF(100, 260)) : std::nullopt;
        const auto current = dragging ? std::optional(QPointF(600, 320)) : std::nullopt;
        LensOverlayWindow::paint(painter, drawn.size(), screen, start, current, true);
        painter.end();
        // Outside any box the screen is dimmed; inside the box it is as it was.
        EXPECT_LT(qRed(drawn.pixel(20, 480)), 200) << name;
        EXPECT_EQ(qRed(drawn.pixel(300, 270)) > 240, dragging) << name;
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            drawn.save(QDir(shots).filePath(
                QStringLiteral("lens-overlay-%1.png").arg(QLatin1String(name))));
        }
    }
}

} // namespace
} // namespace lumavert
