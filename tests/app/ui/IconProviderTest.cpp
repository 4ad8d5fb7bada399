#include "app/ui/IconProvider.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace lumavert {
namespace {

TEST(Icons, EverySymbolTheViewsUseIsCompiledInWithTheLicence)
{
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/lumavert/icons/LICENSE")));
    for (const char* symbol :
        { "checkmark", "moon", "moon.fill", "pencil.and.scribble", "chevron.up.chevron.down" }) {
        EXPECT_TRUE(IconProvider::has(QString::fromLatin1(symbol))) << symbol;
    }
    // Only what the table names is in the resource: the icon package, with its thousands of
    // files, is not bundled whole.
    EXPECT_LT(QDir(QStringLiteral(":/lumavert/icons")).entryList().size(), 200);
}

TEST(Icons, ProviderTintsAndSizesFromTheAddress)
{
    IconProvider provider;
    QSize size;
    const QImage image
        = provider.requestImage(QStringLiteral("moon.fill/ff0000"), &size, QSize(32, 32));
    EXPECT_EQ(size, QSize(32, 32));
    int red = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200) {
                EXPECT_EQ(c.rgb() & 0xFFFFFF, 0xFF0000u);
                ++red;
            }
        }
    }
    EXPECT_GT(red, 100);
    const QImage faint
        = provider.requestImage(QStringLiteral("moon.fill/800000ff"), &size, QSize());
    EXPECT_EQ(size, QSize(16, 16));
    int seen = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            seen = std::max(seen, faint.pixelColor(x, y).alpha());
    }
    EXPECT_NEAR(seen, 128, 3);
}

} // namespace
} // namespace lumavert
