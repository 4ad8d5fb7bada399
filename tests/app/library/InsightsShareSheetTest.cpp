#include "app/library/InsightsShareSheetModel.h"
#include "app/library/qml/LibraryModule.h"
#include "app/ui/AppearanceMode.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/fake/FakePasteboard.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

class FixedDeck final : public InsightsShareSheetModel::Deck
{
public:
    std::vector<InsightsShareSheetModel::Entry> entries;
    std::vector<InsightsShareSheetModel::Entry> cards() override { return entries; }
};

InsightsShareSheetModel::Entry entry(const QString& kind, const QString& headline)
{
    InsightsShareSheetModel::Entry e;
    e.kind = kind;
    e.card.headline = headline;
    e.card.period = QStringLiteral("Mar 1 – 7");
    e.card.hero = QStringLiteral("2h 10m");
    e.card.heroLabel = QStringLiteral("Given back");
    e.card.rows = { { QStringLiteral("Mail"), QStringLiteral("60%"), 0.6 } };
    e.fileName = QStringLiteral("lumavert-%1-2026-03-07.png").arg(kind);
    e.shareText = headline + QStringLiteral(" → lumavert.ai");
    return e;
}

class InsightsShareSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        deck = std::make_shared<FixedDeck>();
        deck->entries = { entry(QStringLiteral("summary"), QStringLiteral("My week with Lumavert")),
            entry(QStringLiteral("timeSaved"), QStringLiteral("Time I got back")),
            entry(QStringLiteral("apps"), QStringLiteral("Where I write by voice")) };
        pasteboard = std::make_shared<FakePasteboard>();
        dialogs = std::make_shared<FakeFileDialogs>();
    }

    std::unique_ptr<InsightsShareSheetModel> make()
    {
        InsightsShareSheetModel::Services services;
        services.deck = deck;
        services.pasteboard = pasteboard;
        services.dialogs = dialogs;
        services.clock = &clock;
        services.palette = ShareCardPalette::current();
        return std::make_unique<InsightsShareSheetModel>(std::move(services));
    }

    std::shared_ptr<FixedDeck> deck;
    std::shared_ptr<FakePasteboard> pasteboard;
    std::shared_ptr<FakeFileDialogs> dialogs;
    FakeClock clock;
};

TEST_F(InsightsShareSheetTest, PagingStaysInsideTheDeckAndRendersEachCard)
{
    auto sheet = make();
    EXPECT_FALSE(sheet->hasImage());
    sheet->load();
    ASSERT_TRUE(sheet->hasImage());
    EXPECT_EQ(sheet->fileName(), QStringLiteral("lumavert-summary-2026-03-07.png"));
    EXPECT_FALSE(sheet->canGoBack());
    EXPECT_TRUE(sheet->canGoOn());
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(sheet->image()->png, "PNG"));
    EXPECT_EQ(picture.size(), QSize(1080, 1350));

    sheet->step(-1);
    EXPECT_EQ(sheet->index(), 0);
    sheet->step(1);
    EXPECT_EQ(sheet->index(), 1);
    EXPECT_EQ(sheet->kind(), QStringLiteral("timeSaved"));
    EXPECT_EQ(sheet->fileName(), QStringLiteral("lumavert-timeSaved-2026-03-07.png"));
    sheet->step(1);
    sheet->step(1);
    EXPECT_EQ(sheet->index(), 2);
    EXPECT_TRUE(sheet->canGoBack());
    EXPECT_FALSE(sheet->canGoOn());

    deck->entries.clear();
    auto empty = make();
    empty->load();
    EXPECT_FALSE(empty->hasCard());
    EXPECT_FALSE(empty->hasImage());
    empty->copyImage();
    empty->saveImage();
    EXPECT_TRUE(pasteboard->items().empty());
    EXPECT_EQ(dialogs->saves, 0);
}

TEST_F(InsightsShareSheetTest, CopyPutsPngAndTiffOfOnePictureAndEachCopyResetsOnItsOwn)
{
    auto sheet = make();
    sheet->load();
    sheet->copyImage();
    const auto items = pasteboard->items();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].size(), 2u);
    EXPECT_EQ(items[0][0].first, QStringLiteral("image/png"));
    EXPECT_EQ(items[0][0].second, sheet->image()->png);
    EXPECT_EQ(items[0][1].first, QStringLiteral("image/tiff"));
    QImage png;
    QImage tiff;
    ASSERT_TRUE(png.loadFromData(items[0][0].second, "PNG"));
    ASSERT_TRUE(tiff.loadFromData(items[0][1].second, "TIFF"));
    EXPECT_EQ(tiff.size(), png.size());
    EXPECT_EQ(tiff.pixelColor(10, 10), png.pixelColor(10, 10));

    EXPECT_TRUE(sheet->copied());
    clock.advance(1000ms);
    sheet->copyImage();
    EXPECT_TRUE(sheet->copied());
    // The first copy's reset comes 1.5 s after it, whatever the second did.
    clock.advance(500ms);
    EXPECT_FALSE(sheet->copied());
    clock.advance(1000ms);
    EXPECT_FALSE(sheet->copied());
}

TEST_F(InsightsShareSheetTest, SaveOffersTheCardsNameAsPngAndTellsWhenItFails)
{
    QTemporaryDir folder;
    auto sheet = make();
    sheet->load();
    dialogs->saveAnswer = folder.filePath(QStringLiteral("card.png"));
    sheet->saveImage();
    EXPECT_EQ(dialogs->lastProposedName, QStringLiteral("lumavert-summary-2026-03-07.png"));
    ASSERT_EQ(dialogs->lastFilters.size(), 1u);
    EXPECT_EQ(dialogs->lastFilters[0].patterns, QStringList { QStringLiteral("*.png") });
    QFile saved(folder.filePath(QStringLiteral("card.png")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), sheet->image()->png);
    EXPECT_TRUE(sheet->problem().isEmpty());

    dialogs->saveAnswer = folder.filePath(QStringLiteral("missing/folder/card.png"));
    sheet->saveImage();
    EXPECT_EQ(sheet->problem(), QStringLiteral("Couldn't save the image."));

    // A cancelled panel writes nothing and clears the earlier line.
    dialogs->saveAnswer.reset();
    sheet->saveImage();
    EXPECT_TRUE(sheet->problem().isEmpty());
}

TEST_F(InsightsShareSheetTest, DragCarriesThePngAndWritesItsFileOnlyWhenAsked)
{
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    auto sheet = make();
    sheet->load();
    std::unique_ptr<QMimeData> data(sheet->dragData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(),
        (QStringList { QStringLiteral("image/png"), QStringLiteral("text/uri-list") }));
    EXPECT_EQ(data->data(QStringLiteral("image/png")), sheet->image()->png);
    EXPECT_FALSE(QFileInfo::exists(runtime.filePath(QStringLiteral("Lumavert"))));
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_TRUE(urls[0].toLocalFile().startsWith(
        runtime.path() + QStringLiteral("/Lumavert/LumavertShare/")));
    EXPECT_TRUE(urls[0].toLocalFile().endsWith(QStringLiteral("/lumavert-summary-2026-03-07.png")));
    // Asked again: the same file, not a second one.
    EXPECT_EQ(data->urls(), urls);
    ShareCardImage::removeTemporaryFiles();
    qputenv("XDG_RUNTIME_DIR", saved);
}

class InsightsShareSheetViewTest : public InsightsShareSheetTest
{
protected:
    static void saveShot(QmlHarness& h, const QString& name, AppearanceMode mode)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.grab().save(QDir(shots).filePath(
            QStringLiteral("insights-share-%1-%2.png").arg(name, AppearanceModes::rawValue(mode))));
    }
};

TEST_F(InsightsShareSheetViewTest, ShowsTheCardDotsAndButtonsInBothAppearances)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        test::freshDefaults();
        sharedStore().setAppearance(mode);
        QmlHarness h([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(700, 760));
        auto sheet = make();
        h.engine().rootContext()->setContextProperty(QStringLiteral("sheetModel"), sheet.get());
        QQuickItem* root = h.load("import QtQuick\nimport Lumavert.Library\n"
                                  "Item { width: 700; height: 760\n"
                                  "  InsightsShareSheet { model: sheetModel } }\n");
        ASSERT_TRUE(root);
        QMetaObject::invokeMethod(h.find<QObject>(QStringLiteral("shareSheet")), "open");
        h.waitForBehaviors();
        EXPECT_TRUE(sheet->hasImage());
        QQuickItem* next = h.find(QStringLiteral("nextCard"));
        QQuickItem* previous = h.find(QStringLiteral("previousCard"));
        ASSERT_TRUE(next && previous);
        EXPECT_DOUBLE_EQ(previous->opacity(), 0.3);
        EXPECT_DOUBLE_EQ(next->opacity(), 1.0);
        QQuickItem* preview = h.find(QStringLiteral("preview"));
        ASSERT_TRUE(preview);
        EXPECT_NEAR(preview->width(), 334.8, 1e-9);
        EXPECT_NEAR(preview->height(), 418.5, 1e-9);
        saveShot(h, QStringLiteral("first"), mode);

        QTest::keyClick(&h.window(), Qt::Key_Right);
        h.settle();
        EXPECT_EQ(sheet->index(), 1);
        QQuickItem* dots = h.find(QStringLiteral("dots"));
        ASSERT_TRUE(dots);
        QQuickItem* dot = h.findIn(dots, QStringLiteral("dot1"));
        ASSERT_TRUE(dot);
        // The filled dot moved: the shown card's dot differs from the first one's now.
        EXPECT_NE(dot->property("color").value<QColor>(),
            h.findIn(dots, QStringLiteral("dot0"))->property("color").value<QColor>());
        sheet->copyImage();
        h.settle();
        QQuickItem* copy = h.find(QStringLiteral("copyButton"));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->property("text").toString(), QStringLiteral("Copied"));
        clock.advance(1500ms);
        h.settle();
        EXPECT_EQ(copy->property("text").toString(), QStringLiteral("Copy image"));

        bool done = false;
        QObject::connect(
            sheet.get(), &InsightsShareSheetModel::doneRequested, [&] { done = true; });
        QTest::keyClick(&h.window(), Qt::Key_Escape);
        EXPECT_TRUE(done);
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

TEST_F(InsightsShareSheetViewTest, AnEmptyDeckSaysSoAndOffersNothing)
{
    deck->entries.clear();
    sharedStore();
    QmlHarness h([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(700, 500));
    auto sheet = make();
    h.engine().rootContext()->setContextProperty(QStringLiteral("sheetModel"), sheet.get());
    ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                       "Item { width: 700; height: 500\n"
                       "  InsightsShareSheet { model: sheetModel } }\n"));
    QMetaObject::invokeMethod(h.find<QObject>(QStringLiteral("shareSheet")), "open");
    h.waitForBehaviors();
    QQuickItem* empty = h.find(QStringLiteral("emptyDeck"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(h.find(QStringLiteral("copyButton"))->isEnabled());
    EXPECT_FALSE(h.find(QStringLiteral("saveButton"))->isEnabled());
    QTest::keyClick(&h.window(), Qt::Key_Right);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(InsightsShareSheetViewTest, CopyAndSaveLookOffAndSayWhyWithoutAPicture)
{
    struct Case
    {
        const char* name;
        bool emptyDeck;
        QString reason;
    };
    const Case cases[] = {
        { "nothing to share", true, InsightsShareSheetModel::nothingToShareText },
        { "a card to share", false, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.emptyDeck)
            deck->entries.clear();
        sharedStore();
        QmlHarness h([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(700, 760));
        auto sheet = make();
        h.engine().rootContext()->setContextProperty(QStringLiteral("sheetModel"), sheet.get());
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                           "Item { width: 700; height: 760\n"
                           "  InsightsShareSheet { model: sheetModel } }\n"));
        QMetaObject::invokeMethod(h.find<QObject>(QStringLiteral("shareSheet")), "open");
        h.waitForBehaviors();
        EXPECT_EQ(sheet->unavailableReason(), c.reason);
        saveShot(h, c.emptyDeck ? QStringLiteral("empty") : QStringLiteral("full"),
            AppearanceMode::system);
        QQuickItem* reason = h.find(QStringLiteral("unavailableReason"));
        ASSERT_TRUE(reason);
        EXPECT_EQ(reason->isVisible(), c.emptyDeck);
        if (c.emptyDeck) {
            EXPECT_EQ(reason->property("text").toString(), c.reason);
        }
        for (const char* name : { "copyButton", "saveButton" }) {
            QQuickItem* button = h.find(QString::fromLatin1(name));
            ASSERT_TRUE(button) << name;
            EXPECT_EQ(button->isEnabled(), !c.emptyDeck) << name;
            // Off reads as off: dimmed, not only a greyer label.
            EXPECT_EQ(button->opacity() < 0.6, c.emptyDeck) << name;
        }
        // A click on an unavailable button changes nothing.
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            h.find(QStringLiteral("copyButton"))->mapToScene(QPointF(10, 10)).toPoint());
        h.settle();
        EXPECT_EQ(pasteboard->items().empty(), c.emptyDeck);
        // A copy's "Copied" goes back after its wait.
        clock.advance(std::chrono::milliseconds(InsightsShareSheetModel::copiedMs));
        h.settle();
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

} // namespace
} // namespace lumavert
