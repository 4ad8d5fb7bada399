#include "app/library/InsightsShareSheetModel.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class OneCard final : public InsightsShareSheetModel::Deck
{
public:
    std::vector<InsightsShareSheetModel::Entry> cards() override
    {
        InsightsShareSheetModel::Entry entry;
        entry.kind = QStringLiteral("summary");
        entry.card.headline = QStringLiteral("My week with Lumavert");
        entry.card.period = QStringLiteral("Mar 1 – 7");
        entry.card.hero = QStringLiteral("2h 10m");
        entry.card.heroLabel = QStringLiteral("Given back");
        entry.card.rows = { { QStringLiteral("Mail"), QStringLiteral("60%"), 0.6 } };
        entry.fileName = QStringLiteral("lumavert-summary-2026-03-07.png");
        return { entry };
    }
};

// What another program on the desktop reads from the clipboard under `target`. This process
// owns the clipboard and answers in its event loop, so the loop turns while the reader runs.
QByteArray readClipboard(const QString& target)
{
    QProcess reader;
    reader.start(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
            QStringLiteral("-o") });
    QDeadlineTimer deadline(10000);
    while (!reader.waitForFinished(10) && !deadline.hasExpired())
        QCoreApplication::processEvents();
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished();
        return {};
    }
    return reader.exitCode() == 0 ? reader.readAllStandardOutput() : QByteArray();
}

// A card copied from the share sheet, as another program reads it: the PNG byte for byte and a
// TIFF of the same picture, both offered under their types.
TEST(ShareCardCopyDesktopTest, ACopiedCardReachesAnotherProgramAsPngAndTiff)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "xclip is not installed";
    FakeClock clock;
    InsightsShareSheetModel::Services services;
    services.deck = std::make_shared<OneCard>();
    services.pasteboard = std::make_shared<QClipboardPasteboard>();
    services.dialogs = std::make_shared<FakeFileDialogs>();
    services.clock = &clock;
    services.palette = ShareCardPalette::current();
    InsightsShareSheetModel sheet(std::move(services));
    sheet.load();
    ASSERT_TRUE(sheet.hasImage());
    sheet.copyImage();
    EXPECT_TRUE(sheet.copied());

    const QList<QByteArray> targets = readClipboard(QStringLiteral("TARGETS")).split('\n');
    EXPECT_TRUE(targets.contains("image/png")) << targets.join(' ').toStdString();
    EXPECT_TRUE(targets.contains("image/tiff")) << targets.join(' ').toStdString();

    EXPECT_EQ(readClipboard(QStringLiteral("image/png")), sheet.image()->png);
    QImage png;
    ASSERT_TRUE(png.loadFromData(sheet.image()->png, "PNG"));
    QImage tiff;
    ASSERT_TRUE(tiff.loadFromData(readClipboard(QStringLiteral("image/tiff")), "TIFF"));
    EXPECT_EQ(tiff.size(), png.size());
    EXPECT_EQ(
        tiff.convertToFormat(QImage::Format_ARGB32), png.convertToFormat(QImage::Format_ARGB32));
}

} // namespace
} // namespace lumavert
