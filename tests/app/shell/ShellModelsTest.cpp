#include "app/shell/StatusCardModel.h"
#include "app/shell/ThemeCrossfade.h"
#include "app/shell/WeeklyReportModel.h"
#include "app/styles/TourAnchors.h"
#include "core/foundation/SettingsStore.h"
#include "tests/support/FakePauseControl.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lumavert {
namespace {

TEST(StatusCardModel, NamesTheTalkKeyAndFollowsOnlyItsSetting)
{
    test::freshDefaults();
    const std::pair<HotkeyKey, const char*> labels[] = {
        { HotkeyKey::fn, "fn" },
        { HotkeyKey::rightCommand, "Right Super" },
        { HotkeyKey::rightOption, "Right Alt" },
        { HotkeyKey::rightControl, "Right Ctrl" },
    };
    for (const auto& [key, label] : labels)
        EXPECT_EQ(StatusCardModel::hotkeyLabel(key), QLatin1String(label));

    FakePauseControl pause;
    StatusCardModel card(&pause);
    // Never written: the Linux default talk key.
    EXPECT_EQ(card.hotkeyLabel(), QStringLiteral("Right Ctrl"));
    QSignalSpy changes(&card, &StatusCardModel::hotkeyChanged);
    SettingsStore().setHotkeyKey(HotkeyKey::rightOption);
    EXPECT_EQ(card.hotkeyLabel(), QStringLiteral("Right Alt"));
    EXPECT_EQ(changes.size(), 1);

    // Another setting, or the key written behind the store's back, leaves the card alone.
    SettingsStore().setCelebrations(false);
    SettingsStore().write(QStringLiteral("fn"), QStringLiteral("hotkeyKeyOther"));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(card.hotkeyLabel(), QStringLiteral("Right Alt"));
}

TEST(StatusCardModel, PausesByMenuPositionAndIgnoresOthers)
{
    FakePauseControl pause;
    StatusCardModel card(&pause);
    EXPECT_EQ(card.durations(),
        QStringList({ QStringLiteral("For 1 hour"), QStringLiteral("Until tomorrow"),
            QStringLiteral("Until I resume") }));
    QSignalSpy changes(&card, &StatusCardModel::pauseChanged);
    card.pause(1);
    EXPECT_EQ(pause.duration(), PauseControl::Duration::untilTomorrow);
    EXPECT_TRUE(card.paused());
    card.pause(3);
    card.pause(-1);
    EXPECT_EQ(pause.pauses, 1);
    card.resume();
    EXPECT_FALSE(card.paused());
    EXPECT_EQ(changes.size(), 2);
}

TEST(WeeklyReportModel, FileAndFirstNames)
{
    const std::tuple<const char*, const char*, const char*> names[] = {
        { "report-2026-12-14", "pdf", "Lumavert week of 2026-12-14.pdf" },
        { "report-2026-12-14", "html", "Lumavert week of 2026-12-14.html" },
        { "", "pdf", "Lumavert week of .pdf" },
        { "report-report-x", "html", "Lumavert week of x.html" },
    };
    for (const auto& [key, extension, name] : names)
        EXPECT_EQ(WeeklyReportModel::fileName(QLatin1String(key), QLatin1String(extension)),
            QLatin1String(name));
    EXPECT_EQ(WeeklyReportModel::firstName(QStringLiteral("Ada Lovelace")), QStringLiteral("Ada"));
    EXPECT_EQ(WeeklyReportModel::firstName(QStringLiteral("  Ada  King")), QStringLiteral("Ada"));
    EXPECT_EQ(WeeklyReportModel::firstName(QString()), QString());
}

TEST(WeeklyReportModel, AReportThatCannotBeWrittenIsAFailureAndKeepsTheOldFile)
{
    for (const char* extension : { "pdf", "html" }) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("week.") + QLatin1String(extension));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept");
        old.close();
        WeeklyReportModel model;
        model.show(QStringLiteral("report-2026-12-14"), QStringLiteral("<p>Your week</p>"));
        bool written = true;
        {
            test::FullDisk full;
            ASSERT_TRUE(full.isFull());
            written = QLatin1String(extension) == QLatin1String("pdf") ? model.writePdf(path)
                                                                       : model.writeHtml(path);
        }
        EXPECT_FALSE(written) << extension;
        EXPECT_FALSE(model.error().isEmpty()) << extension;
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("kept")) << extension;
    }
}

TEST(WeeklyReportModel, SharesIntoAPrivateFolderOfItsOwn)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = QDir(runtime).filePath(QStringLiteral("Lumavert Report"));
    QDir(folder).removeRecursively();
    // Left open to others by someone: the folder is taken back to 0700 before use.
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0777);

    WeeklyReportModel report;
    QString shared;
    QObject::connect(
        &report, &WeeklyReportModel::shareRequested, [&](const QString& path) { shared = path; });
    report.show(QStringLiteral("report-2026-12-14"), QStringLiteral("<h1>Week</h1>"));
    report.share();
    EXPECT_EQ(shared, QDir(folder).filePath(QStringLiteral("Lumavert week of 2026-12-14.html")));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    QFile file(shared);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<h1>Week</h1>"));
    EXPECT_TRUE(report.error().isEmpty());
}

TEST(WeeklyReportModel, AFolderThatIsALinkIsRefused)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = QDir(runtime).filePath(QStringLiteral("Lumavert Report"));
    QDir(folder).removeRecursively();
    QFile::remove(folder);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));

    WeeklyReportModel report;
    int shares = 0;
    QObject::connect(&report, &WeeklyReportModel::shareRequested, [&] { ++shares; });
    report.show(QStringLiteral("report-2026-12-14"), QStringLiteral("<p>x</p>"));
    report.share();
    EXPECT_EQ(shares, 0);
    EXPECT_EQ(report.error(), QStringLiteral("Couldn't prepare the report to share."));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    QFile::remove(folder);
}

TEST(WeeklyReportModel, SavesPdfAndHtmlWhereTheUserChoseAndShowsAFailure)
{
    QTemporaryDir dir;
    WeeklyReportModel report;
    QStringList asked;
    QString target;
    report.setActions({ .chooseSavePath = [&](const QString& name) -> std::optional<QString> {
        asked << name;
        if (target.isEmpty())
            return std::nullopt;
        return target;
    } });
    report.show(QStringLiteral("report-2026-12-14"), QStringLiteral("<h1>Your week</h1><p>é</p>"));

    report.savePdf();
    EXPECT_EQ(asked, QStringList { QStringLiteral("Lumavert week of 2026-12-14.pdf") });
    target = dir.filePath(QStringLiteral("week.pdf"));
    report.savePdf();
    QFile pdf(target);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    target = dir.filePath(QStringLiteral("week.html"));
    report.saveHtml();
    QFile html(target);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(html.readAll()), QStringLiteral("<h1>Your week</h1><p>é</p>"));
    EXPECT_TRUE(report.error().isEmpty());

    target = dir.filePath(QStringLiteral("missing/week.pdf"));
    QSignalSpy errors(&report, &WeeklyReportModel::errorChanged);
    report.savePdf();
    EXPECT_EQ(report.error(), QStringLiteral("Couldn't save the report as PDF."));
    EXPECT_EQ(errors.size(), 1);
    report.dismissError();
    EXPECT_TRUE(report.error().isEmpty());
}

TEST(WeeklyReportModel, ThePageNeverLoadsAResource)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("secret.png"));
    QImage(4, 4, QImage::Format_RGB32).save(image);
    const auto document = WeeklyReportModel::makeDocument(
        QStringLiteral("<link rel=stylesheet href=\"file://%1\"><img src=\"file://%1\">"
                       "<img src=\"https://example.com/t.png\">")
            .arg(image));
    for (const QUrl& url :
        { QUrl::fromLocalFile(image), QUrl(QStringLiteral("https://example.com/t.png")) }) {
        const QImage got = document->resource(QTextDocument::ImageResource, url).value<QImage>();
        EXPECT_EQ(got.size(), QSize(1, 1)) << url.toString().toStdString();
        EXPECT_FALSE(document->resource(QTextDocument::StyleSheetResource, url).isValid());
    }
}

class TourAnchorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setGeometry(100, 200, 400, 300);
        window.show();
        test::spinUntil([&] { return window.isExposed(); }, 2000);
    }
    QQuickWindow window;
    TourAnchors& anchors = TourAnchors::shared();

    QQuickItem* place(QRectF geometry, QQuickItem* parent = nullptr)
    {
        auto* item = new QQuickItem(parent ? parent : window.contentItem());
        item->setPosition(geometry.topLeft());
        item->setSize(geometry.size());
        return item;
    }
};

TEST_F(TourAnchorsTest, AVisibleViewGivesItsScreenRectangleAndItsWindowsFrame)
{
    EXPECT_EQ(anchors.screenRect(TourAnchor::meetingsAsk), std::nullopt);
    EXPECT_EQ(anchors.windowFrame(TourAnchor::meetingsAsk), std::nullopt);

    QQuickItem* view = place({ 20, 30, 80, 24 });
    anchors.registerView(TourAnchor::island, view);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(
        anchors.screenRect(TourAnchor::island), QRectF(origin.x() + 20, origin.y() + 30, 80, 24));
    EXPECT_EQ(anchors.windowFrame(TourAnchor::island), QRectF(window.frameGeometry()));

    // A later registration under the same anchor replaces the earlier one.
    QQuickItem* other = place({ 5, 5, 10, 10 });
    anchors.registerView(TourAnchor::island, other);
    EXPECT_EQ(
        anchors.screenRect(TourAnchor::island), QRectF(origin.x() + 5, origin.y() + 5, 10, 10));
    delete other;
    EXPECT_EQ(anchors.screenRect(TourAnchor::island), std::nullopt);
    EXPECT_EQ(anchors.windowFrame(TourAnchor::island), std::nullopt);
    delete view;
}

TEST_F(TourAnchorsTest, HiddenOrThinViewsHaveNoRectangle)
{
    QQuickItem* parent = place({ 0, 0, 200, 200 });
    QQuickItem* nested = place({ 10, 10, 50, 20 }, parent);
    QQuickItem* thin = place({ 0, 0, 1, 40 });
    QQuickItem* flat = place({ 0, 0, 1.5, 0 });
    anchors.registerView(TourAnchor::notepadAsk, nested);
    anchors.registerView(TourAnchor::notepadStop, thin);
    anchors.registerView(TourAnchor::notepadOpen, flat);

    parent->setVisible(false);
    EXPECT_EQ(anchors.screenRect(TourAnchor::notepadAsk), std::nullopt);
    EXPECT_EQ(anchors.windowFrame(TourAnchor::notepadAsk), QRectF(window.frameGeometry()));
    EXPECT_EQ(anchors.screenRect(TourAnchor::notepadStop), std::nullopt);
    ASSERT_TRUE(anchors.screenRect(TourAnchor::notepadOpen));
    EXPECT_EQ(anchors.screenRect(TourAnchor::notepadOpen)->size(), QSizeF(1.5, 0));

    window.hide();
    EXPECT_EQ(anchors.screenRect(TourAnchor::notepadOpen), std::nullopt);
    EXPECT_EQ(anchors.windowFrame(TourAnchor::notepadAsk), std::nullopt);
}

TEST(ThemeCrossfade, OverlaysOrdinaryWindowsThenFadesThemOut)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    int applied = 0;
    ThemeCrossfade::run([&] { ++applied; }, false);
    EXPECT_EQ(applied, 1) << "with no window shown the theme still applies";
    EXPECT_GE(ThemeCrossfade::lastRunAt(), before.addMSecs(-1));

    QQuickWindow window;
    window.resize(120, 80);
    window.show();
    QQuickWindow panel;
    panel.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    panel.resize(60, 30);
    panel.show();
    test::spinUntil([&] { return window.isExposed() && panel.isExposed(); }, 10000);
    EXPECT_TRUE(ThemeCrossfade::takesPart(window));
    EXPECT_FALSE(ThemeCrossfade::takesPart(panel));

    ThemeCrossfade::run(
        [&] {
            ++applied;
            // The picture already lies over the window when the theme applies.
            EXPECT_EQ(window.contentItem()->childItems().size(), 1);
        },
        true);
    EXPECT_EQ(applied, 2);
    EXPECT_TRUE(panel.contentItem()->childItems().isEmpty());
    EXPECT_EQ(ThemeCrossfade::fadeDuration(true), 120);
    EXPECT_EQ(ThemeCrossfade::fadeDuration(false), 350);
    // Frames come late on a loaded machine, and the fade ends on its last one.
    EXPECT_TRUE(
        test::spinUntil([&] { return window.contentItem()->childItems().isEmpty(); }, 20000));
}

} // namespace
} // namespace lumavert
