#include "app/library/ShareCardImage.h"
#include "app/library/ShareCardPalette.h"
#include "app/library/ShareCardRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {
namespace {

ShareCardPalette testPalette()
{
    ShareCardPalette palette;
    palette.base = QColor(0x20, 0x40, 0x80);
    palette.deep = QColor(0x08, 0x10, 0x20);
    palette.glow = { QColor(0xF6, 0x9D, 0x0F), QColor(0xF2, 0x23, 0x67), QColor(0xFF, 0x4D, 0xC6),
        QColor(0x00, 0x95, 0xED) };
    return palette;
}

ShareCardRenderer::Card rowsCard()
{
    ShareCardRenderer::Card card;
    card.headline = QStringLiteral("Where I write by voice");
    card.period = QStringLiteral("Mar 1 – 7");
    card.rows = { { QStringLiteral("Mail"), QStringLiteral("1%"), 0.01 },
        { QStringLiteral("Notes"), QStringLiteral("99%"), 0.99 },
        { QStringLiteral("Words"), QStringLiteral("1,204"), std::nullopt } };
    return card;
}

TEST(ShareCardPaletteTest, ShadesTheLightRolesAndFixesTheBrandGlows)
{
    ThemeRuntime::State state;
    state.spec.light.primary = 0xFFFFFF;
    state.spec.light.onPrimaryContainer = 0x808080;
    state.spec.ai = { 0x010203, 0x040506, 0x070809, 0x0A0B0C };
    state.festival = false;
    const ShareCardPalette plain = ShareCardPalette::from(state);
    EXPECT_NEAR(plain.base.redF(), 0.82, 1e-4);
    EXPECT_NEAR(plain.base.greenF(), 0.82, 1e-4);
    EXPECT_NEAR(plain.base.blueF(), 0.82, 1e-4);
    EXPECT_NEAR(plain.deep.redF(), 128.0 / 255 * 0.36, 1e-3);
    EXPECT_EQ(plain.glow[3], QColor(0x0A, 0x0B, 0x0C));

    state.festival = true;
    const ShareCardPalette brand = ShareCardPalette::from(state);
    EXPECT_NEAR(brand.base.redF(), 128.0 / 255 * 0.42, 1e-3);
    EXPECT_NEAR(brand.deep.redF(), 128.0 / 255 * 0.16, 1e-3);
    const std::array<QColor, 4> fixed { QColor(0xF6, 0x9D, 0x0F), QColor(0xF2, 0x23, 0x67),
        QColor(0xFF, 0x4D, 0xC6), QColor(0x00, 0x95, 0xED) };
    EXPECT_EQ(brand.glow, fixed);
}

TEST(ShareCardRendererTest, PictureIsOpaqueAtTwiceThePointSizeWithTheBaseInTheCorner)
{
    const QImage image = ShareCardRenderer::render(rowsCard(), testPalette());
    EXPECT_EQ(image.size(), QSize(1080, 1350));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_FALSE(image.hasAlphaChannel());
    // No glow reaches the top-leading corner: it is the gradient's start colour.
    const QColor corner = image.pixelColor(0, 0);
    EXPECT_NEAR(corner.red(), 0x20, 1);
    EXPECT_NEAR(corner.green(), 0x40, 1);
    EXPECT_NEAR(corner.blue(), 0x80, 1);

    const QByteArray png = ShareCardRenderer::png(image);
    ASSERT_FALSE(png.isEmpty());
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
    EXPECT_EQ(decoded.size(), QSize(1080, 1350));
}

TEST(ShareCardRendererTest, SmallShareStillDrawsASixPointBar)
{
    const ShareCardRenderer::Layout layout = ShareCardRenderer::layout(rowsCard());
    ASSERT_EQ(layout.barTracks.size(), 2u);
    // 540 less twice the card's padding and twice the panel's.
    EXPECT_DOUBLE_EQ(layout.barTracks[0].width(), 428);
    EXPECT_DOUBLE_EQ(layout.barFills[0].width(), 6);
    EXPECT_NEAR(layout.barFills[1].width(), 428 * 0.99, 1e-9);

    const QImage image = ShareCardRenderer::render(rowsCard(), testPalette());
    const QRectF fill = layout.barFills[0];
    const int y = qRound(fill.center().y() * 2);
    const auto brightness
        = [&](double xPoints) { return image.pixelColor(qRound(xPoints * 2), y).lightness(); };
    // Inside the six points the glow is drawn; past them only the faint track.
    const int inside = brightness(fill.left() + 4);
    const int track = brightness(fill.left() + 20);
    EXPECT_GT(inside, track + 40) << inside << " " << track;
}

TEST(ShareCardRendererTest, HeadlineShrinksToTwentyOnePointsBeforeItIsCut)
{
    struct Case
    {
        QString headline;
        double size;
    };
    const Case cases[] = {
        { QStringLiteral("My week"), 30 },
        { QStringLiteral("I dictated across a great many apps this week"), 30 },
        { QString(QStringLiteral("Lumavert gave me back a lot of time ")).repeated(8), 21 },
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ShareCardRenderer::headlineSize(c.headline), c.size)
            << c.headline.toStdString();
        ShareCardRenderer::Card card;
        card.headline = c.headline;
        EXPECT_LE(ShareCardRenderer::layout(card).headlineLines, 2);
    }
    // Between the two: somewhere under 30 and above 21.
    const QString longer = QStringLiteral(
        "Lumavert gave me back a lot of time across my mail and my notes and my chats this week");
    const double size = ShareCardRenderer::headlineSize(longer);
    EXPECT_LE(size, 30);
    EXPECT_GE(size, 21);
}

TEST(ShareCardRendererTest, CardWithoutHeroOrRowsKeepsTheSignatureAtTheFoot)
{
    ShareCardRenderer::Card card;
    card.headline = QStringLiteral("My month");
    const ShareCardRenderer::Layout layout = ShareCardRenderer::layout(card);
    EXPECT_FALSE(layout.hero);
    EXPECT_FALSE(layout.panel);
    EXPECT_DOUBLE_EQ(layout.signature.bottom(), 675 - 40);
    EXPECT_DOUBLE_EQ(layout.headline.top(), 40);
}

class ShareFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    QString share() const { return m_runtime.filePath(QStringLiteral("Lumavert/LumavertShare")); }

    QTemporaryDir m_runtime;
    QByteArray m_saved;
};

TEST_F(ShareFolderTest, EachExportGetsItsOwnPrivateFolder)
{
    const ShareCardImage image { QByteArray("png bytes"), QStringLiteral("lumavert-week.png") };
    const auto first = image.writeTemporaryFile();
    const auto second = image.writeTemporaryFile();
    ASSERT_TRUE(first.has_value()) << first.error().toStdString();
    ASSERT_TRUE(second.has_value()) << second.error().toStdString();
    EXPECT_NE(QFileInfo(*first).path(), QFileInfo(*second).path());
    EXPECT_EQ(QFileInfo(*first).fileName(), QStringLiteral("lumavert-week.png"));
    EXPECT_EQ(QFileInfo(*first).dir().dirName().size(), 36);
    EXPECT_EQ(QFileInfo(QFileInfo(*first).path()).path(), share());
    for (const QString& folder : { QFileInfo(*first).path(), share() }) {
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.toStdString();
    }
    QFile written(*first);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("png bytes"));

    ShareCardImage::removeTemporaryFiles();
    EXPECT_FALSE(QFileInfo::exists(share()));
    // Nothing there: nothing happens.
    ShareCardImage::removeTemporaryFiles();
}

TEST_F(ShareFolderTest, ANameNeverLeadsOutOfItsFolder)
{
    const ShareCardImage image { QByteArray("x"), QStringLiteral("../../escape.png") };
    const auto path = image.writeTemporaryFile();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QFileInfo(*path).fileName(), QStringLiteral("escape.png"));
    EXPECT_TRUE(QFileInfo(*path).absoluteFilePath().startsWith(share() + QLatin1Char('/')));
    const ShareCardImage dots { QByteArray("x"), QStringLiteral("..") };
    EXPECT_FALSE(dots.writeTemporaryFile().has_value());
}

TEST_F(ShareFolderTest, ALinkInTheFoldersPlaceIsNeitherWrittenIntoNorEmptied)
{
    QTemporaryDir elsewhere;
    const QString keep = elsewhere.filePath(QStringLiteral("keep.txt"));
    {
        QFile file(keep);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    ASSERT_TRUE(QDir().mkpath(m_runtime.filePath(QStringLiteral("Lumavert"))));
    ::chmod(QFile::encodeName(m_runtime.filePath(QStringLiteral("Lumavert"))).constData(), 0700);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                  QFile::encodeName(share()).constData()),
        0);

    const ShareCardImage image { QByteArray("x"), QStringLiteral("card.png") };
    EXPECT_FALSE(image.writeTemporaryFile().has_value());
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList { QStringLiteral("keep.txt") });

    // The link goes as a name; what it points to stays.
    ShareCardImage::removeTemporaryFiles();
    EXPECT_TRUE(QFileInfo::exists(keep));
    EXPECT_FALSE(QFileInfo(share()).isSymLink());

    // A link inside the folder goes the same way.
    ASSERT_TRUE(image.writeTemporaryFile().has_value());
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                  QFile::encodeName(share() + QStringLiteral("/link")).constData()),
        0);
    ShareCardImage::removeTemporaryFiles();
    EXPECT_FALSE(QFileInfo::exists(share()));
    EXPECT_TRUE(QFileInfo::exists(keep));
}

TEST_F(ShareFolderTest, WithoutAPrivateRuntimeFolderTheCacheServesNeverTmp)
{
    ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0755);
    QTemporaryDir cache;
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const auto path
        = ShareCardImage { QByteArray("x"), QStringLiteral("card.png") }.writeTemporaryFile();
    qputenv("XDG_CACHE_HOME", savedCache);
    ASSERT_TRUE(path.has_value()) << path.error().toStdString();
    EXPECT_TRUE(path->startsWith(cache.path() + QStringLiteral("/Lumavert/LumavertShare/")))
        << path->toStdString();
    EXPECT_FALSE(path->startsWith(m_runtime.path()));
}

} // namespace
} // namespace lumavert
