// Renders every window and view of the shell light and dark into PNG files, for a person to
// look at. Usage: lumavert_shell_gallery OUTPUT_FOLDER [VIEW...]

#include "app/shell/MainWindowModel.h"
#include "app/shell/ShellModule.h"
#include "app/shell/StatusCardModel.h"
#include "app/shell/UpdateCardModel.h"
#include "app/shell/WeeklyReportModel.h"
#include "app/shell/WhatsNewModel.h"
#include "app/ui/LumavertThemeStore.h"
#include "app/ui/TalkKeyState.h"
#include "app/ui/UiModule.h"
#include "core/foundation/SettingsStore.h"
#include "core/insights/WeeklyReport.h"
#include "platform/DesktopAppearance.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/FakePauseControl.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimeZone>

#include <cstdio>
#include <tuple>

using namespace lumavert;

namespace {

const char* kNotes = R"(<h2>Faster, calmer dictation</h2>
<p>Lumavert now starts listening the moment you press the talk key, and the pill stays out of
your way while you type.</p>
<ul><li>History search finds words in every language you dictate in.</li>
<li>The weekly report can be saved as PDF.</li>
<li>Fixed: a <b>pasted</b> name with &lt;brackets&gt; shows as typed.</li></ul>)";

const char* kReport = R"(<html><head><title>Your week with Lumavert</title></head>
<body style="font-family: Inter; color: #1c1c1e; margin: 32px">
<h1 style="font-size: 28px">Here's your week, Ada.</h1>
<p style="color: #5f5f64">December 14 to December 20, 2026</p>
<table cellspacing="12"><tr>
<td><p style="font-size: 30px; font-weight: 600">4,212</p><p>words dictated</p></td>
<td><p style="font-size: 30px; font-weight: 600">38 min</p><p>saved against typing</p></td>
<td><p style="font-size: 30px; font-weight: 600">9</p><p>apps you talked into</p></td>
</tr></table>
<h2>Where your words went</h2>
<ul><li>Mail &mdash; 1,804 words</li><li>Chat &lt;team&gt; &mdash; 1,120 words</li>
<li>Editor &mdash; 930 words</li></ul>
<img src="https://example.com/tracker.png" alt="">
</body></html>)";

struct Models
{
    FakePauseControl pause;
    MainWindowModel main;
    StatusCardModel status { &pause };
    WhatsNewModel whatsNew;
    UpdateCardModel card;
    WeeklyReportModel report;
};

// Puts the models in the state the named view is drawn in.
void prepare(Models& models, const QString& name)
{
    models.pause.resume();
    models.main.setSelection(MainSection::dictation);
    models.main.setHistoryAvailable(true);
    models.main.setUpdateReady(false);
    TalkKeyState::shared().setUnavailable(name == QLatin1String("mainwindow-keyunavailable"));
    if (name == QLatin1String("mainwindow-unavailable")) {
        models.main.setHistoryAvailable(false);
    } else if (name == QLatin1String("mainwindow-paused")) {
        models.main.setSelection(MainSection::insights);
        models.main.setUpdateReady(true);
        models.pause.pause(PauseControl::Duration::untilTomorrow);
    }
    const UpdateInfo update { QStringLiteral("2.4.1"), QStringLiteral("812"),
        QString::fromUtf8(kNotes) };
    if (name == QLatin1String("whatsnew-empty"))
        models.whatsNew.setContent({ QStringLiteral("2.4.0"), QStringLiteral("806"), {} }, false);
    else
        models.whatsNew.setContent(update, true);
    if (name == QLatin1String("updatecard-updated"))
        models.card.setContent(UpdateCardModel::Content { UpdateCardModel::Kind::updated, update });
    else
        models.card.setContent(UpdateCardModel::Content {
            UpdateCardModel::Kind::ready, { update.version, update.build, {} } });
    models.report.show(QStringLiteral("report-2026-12-14"), QString::fromUtf8(kReport));
    if (name == QLatin1String("weeklyreport")) {
        // The page as the insights make it, with an app name that tries to load a picture.
        const QTimeZone zone("Europe/Amsterdam");
        InsightsInput input;
        for (const auto& [app, bundle, words] :
            { std::tuple { "Mail", "org.gnome.Evolution", 2100 },
                std::tuple { "<img src=https://example.com/x.png>", "x", 900 },
                std::tuple { "Chat <team>", "org.example.Chat", 640 } }) {
            DictationUse use;
            use.startedAt = QDateTime(QDate(2026, 12, 17), QTime(10, 0), zone).toUTC();
            use.words = words;
            use.durationSeconds = words / 3.0;
            use.appName = QString::fromUtf8(app);
            use.bundleID = QString::fromUtf8(bundle);
            input.dictations.push_back(use);
        }
        input.meetings.push_back({ QDateTime(QDate(2026, 12, 16), QTime(14, 0), zone).toUTC(),
            Meeting::Kind::meeting, 2700, 2, 1, 0, 0 });
        const WeeklyReport week
            = WeeklyReport::make(input, QDateTime(QDate(2026, 12, 18), QTime(15, 0), zone).toUTC(),
                InsightsCalendar { zone, 2 });
        models.report.show(
            week.key, week.html(QStringLiteral("Ada")), week.printableHtml(QStringLiteral("Ada")));
    }
}

bool render(QQmlEngine& engine, const QString& file, const QString& output)
{
    QQmlComponent component(&engine, QUrl::fromLocalFile(file));
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return false;
    }
    QQuickWindow window;
    window.setColor(Qt::transparent);
    item->setParentItem(window.contentItem());
    window.resize(int(std::ceil(item->width())), int(std::ceil(item->height())));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // No pointer over the view: rows show no hover.
    QTest::mouseMove(&window, QPoint(window.width() - 1, window.height() - 1));
    QTest::qWait(200);
    const QImage image = window.grabWindow();
    return !image.isNull() && image.save(output);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUTPUT_FOLDER [VIEW...]\n", argv[0]);
        return 2;
    }
    UiModule::useSoftwareRenderer();
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    DesktopAppearance::install(std::make_shared<FakeDesktopAppearance>());
    LumavertThemeStore& store = LumavertThemeStore::shared();
    SettingsStore().setHotkeyKey(HotkeyKey::rightControl);
    Models models;

    const QDir pages(QStringLiteral(LUMAVERT_SHELL_GALLERY_DIR));
    QStringList wanted;
    for (int i = 2; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[1]));

    int failures = 0;
    for (const QString& page :
        pages.entryList({ QStringLiteral("*.qml") }, QDir::Files, QDir::Name)) {
        const QString name = page.chopped(4);
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            store.setAppearance(mode);
            prepare(models, name);
            QQmlEngine engine;
            ShellModule::prepare(engine);
            engine.rootContext()->setContextProperty(QStringLiteral("mainModel"), &models.main);
            engine.rootContext()->setContextProperty(QStringLiteral("statusModel"), &models.status);
            engine.rootContext()->setContextProperty(
                QStringLiteral("whatsNewModel"), &models.whatsNew);
            engine.rootContext()->setContextProperty(QStringLiteral("cardModel"), &models.card);
            engine.rootContext()->setContextProperty(QStringLiteral("reportModel"), &models.report);
            const QString file = out.filePath(QStringLiteral("shell-") + name + QLatin1Char('-')
                + AppearanceModes::rawValue(mode) + QStringLiteral(".png"));
            if (render(engine, pages.filePath(page), file)) {
                printf("%s\n", qPrintable(file));
            } else {
                fprintf(stderr, "could not render %s\n", qPrintable(file));
                ++failures;
            }
        }
    }
    return failures ? 1 : 0;
}
