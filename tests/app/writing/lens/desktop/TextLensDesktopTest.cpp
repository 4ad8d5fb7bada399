#include "app/writing/lens/TextLens.h"
#include "platform/linux/QtScreenGrab.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "tests/support/TestSupport.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace lumavert {
namespace {

// A plain window of large black print on white, where the test puts it.
class PrintedWindow final : public QRasterWindow
{
public:
    explicit PrintedWindow(QStringList lines)
        : m_lines(std::move(lines))
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
        QFont font;
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            painter.drawText(QPoint(20, 50 + int(i) * 48), m_lines[i]);
    }

private:
    QStringList m_lines;
};

QCoro::Task<void> readInto(
    QRect box, std::optional<tl::expected<TextLens::Reading, TextLens::Failure>>* out)
{
    *out = co_await TextLens::read(box);
}

TEST(TextLensDesktopTest, TesseractReadsPrintedLinesFromTheScreenInOrder)
{
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "needs an X display";
    ScreenGrab::install(std::make_shared<QtScreenGrab>());
    TextRecognizer::install(std::make_shared<TesseractTextRecognizer>());

    PrintedWindow window(
        { QStringLiteral("The quick brown fox"), QStringLiteral("jumps over the lazy dog") });
    const QRect frame(
        QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(40, 40), QSize(520, 140));
    window.setGeometry(frame);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.isExposed(); }));
    // Let the first frame reach the screen.
    test::spinUntil([] { return false; }, 300);

    std::optional<tl::expected<TextLens::Reading, TextLens::Failure>> result;
    auto task = readInto(frame.adjusted(4, 4, -4, -4), &result);
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 60000));
    ASSERT_TRUE(result->has_value()) << int(result->error());
    EXPECT_EQ((*result)->text, QStringLiteral("The quick brown fox\njumps over the lazy dog"));
    EXPECT_EQ((*result)->rect, frame.adjusted(4, 4, -4, -4));
    EXPECT_FALSE((*result)->image.isEmpty());

    ScreenGrab::install(nullptr);
    TextRecognizer::install(nullptr);
}

TEST(TextLensDesktopTest, AnEmptyStretchOfScreenHasNoText)
{
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "needs an X display";
    ScreenGrab::install(std::make_shared<QtScreenGrab>());
    TextRecognizer::install(std::make_shared<TesseractTextRecognizer>());
    PrintedWindow window({});
    const QRect frame(
        QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(40, 40), QSize(300, 120));
    window.setGeometry(frame);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.isExposed(); }));
    test::spinUntil([] { return false; }, 300);

    std::optional<tl::expected<TextLens::Reading, TextLens::Failure>> result;
    auto task = readInto(frame.adjusted(4, 4, -4, -4), &result);
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 60000));
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error(), TextLens::Failure::noText);

    ScreenGrab::install(nullptr);
    TextRecognizer::install(nullptr);
}

TEST(TextLensDesktopTest, TesseractReportsItsProgressAndStopsWhenAsked)
{
    QImage page(1400, 900, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font;
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < 16; ++i)
            painter.drawText(QPoint(30, 50 + i * 52),
                QStringLiteral("Line %1 of a page the lens was asked to read whole").arg(i + 1));
    }
    const TesseractTextRecognizer tesseract;

    std::vector<int> seen;
    TextRecognizer::Watch counting;
    counting.advanced = [&](int percent) { seen.push_back(percent); };
    EXPECT_GE(tesseract.lines(page, false, counting).size(), 12);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.back(), 100);

    // Stopped once it has begun: nothing comes back.
    std::atomic<bool> stop = false;
    TextRecognizer::Watch stopping;
    stopping.advanced = [&](int) { stop = true; };
    stopping.stopped = [&] { return stop.load(); };
    EXPECT_TRUE(tesseract.lines(page, false, stopping).isEmpty());
    EXPECT_TRUE(stop);
}

} // namespace
} // namespace lumavert
