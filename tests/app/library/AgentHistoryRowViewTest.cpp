#include "app/library/AgentHistoryRow.h"
#include "app/library/qml/LibraryModule.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The row collapsed and expanded, over an entry with its file and a failure without one, in
// both appearances: what must show, what must not, and no QML warning.
TEST(AgentHistoryRowView, drawsCollapsedAndExpandedLightAndDarkWithoutWarnings)
{
    auto defaults = test::freshDefaults();
    QTemporaryDir dir;
    DictationRecord withFile;
    withFile.folder = dir.path();
    withFile.rawTranscript = QStringLiteral("make this shorter");
    withFile.targetAppName = QStringLiteral("Text Editor");
    withFile.startedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
    withFile.errorCode = QStringLiteral("agent_edit");
    AgentActivity edit(AgentActivity::Kind::edit, QStringLiteral("make this shorter"),
        QStringLiteral("Text Editor"));
    edit.before = QStringLiteral("A rather long sentence that goes on.");
    edit.after = QStringLiteral("A short **sentence**.");
    AgentActivity::write(edit, dir.path());
    DictationRecord failed = withFile;
    failed.folder = QDir(dir.path()).filePath(QStringLiteral("none"));
    failed.errorCode = QStringLiteral("agent_failed");
    failed.errorMessage = QStringLiteral("Couldn't reach Gemini, so nothing was typed.");

    struct Scene
    {
        const char* name;
        DictationRecord record;
        bool expanded;
        QStringList shown;
        QStringList hidden;
    };
    const Scene scenes[] = {
        { "collapsed", withFile, false, { "agentRowPreview", "agentRowMeta" },
            { "agentRowDetails", "agentRowFailure" } },
        { "expanded", withFile, true, { "agentRowDetails", "agentRowChevron", "agentRowCopy" },
            { "agentRowPreview", "agentRowKeptNote" } },
        { "failed-without-file", failed, true, { "agentRowKeptNote", "agentRowDetails" },
            { "agentRowCopy" } },
    };
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const Scene& scene : scenes) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            SCOPED_TRACE(
                std::string(scene.name) + (mode == AppearanceMode::light ? " light" : " dark"));
            sharedStore().setAppearance(mode);
            AgentHistoryRow row;
            row.setRecord(scene.record);
            row.setExpanded(scene.expanded);
            auto harness = QmlHarness(
                [](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(460, 360));
            harness.engine().rootContext()->setContextProperty(QStringLiteral("theRow"), &row);
            // The history page's background, which the row has none of its own over.
            QQuickItem* view = harness.load("import QtQuick\nimport Lumavert.Library\n"
                                            "import Lumavert.Ui\n"
                                            "Rectangle { width: 460; height: 360;"
                                            " color: Tokens.canvas;"
                                            " AgentHistoryRow { row: theRow; width: 460 } }\n");
            ASSERT_TRUE(view);
            harness.settle();
            for (const QString& name : scene.shown) {
                auto* item = harness.find(name);
                EXPECT_TRUE(item && item->isVisible()) << name.toStdString();
            }
            for (const QString& name : scene.hidden) {
                auto* item = harness.find(name);
                EXPECT_TRUE(!item || !item->isVisible()) << name.toStdString();
            }
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                EXPECT_TRUE(harness.grab().save(
                    QStringLiteral("%1/agent-row-%2-%3.png")
                        .arg(shots, QString::fromLatin1(scene.name),
                            mode == AppearanceMode::light ? QStringLiteral("light")
                                                          : QStringLiteral("dark"))));
            }
        }
    }
    sharedStore().setAppearance(AppearanceMode::system);
}

// The history lets a row go when its entry leaves the list (an agent action adds one above it,
// the list is read again) while the delegate that shows it is still on screen for a moment.
TEST(AgentHistoryRowView, aRowLetGoUnderItsViewReadsNothingOfIt)
{
    auto defaults = test::freshDefaults();
    DictationRecord record;
    record.rawTranscript = QStringLiteral("make this shorter");
    record.targetAppName = QStringLiteral("Text Editor");
    record.startedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
    record.errorCode = QStringLiteral("agent_failed");
    record.errorMessage = QStringLiteral("Couldn't reach Gemini, so nothing was typed.");
    for (const bool expanded : { false, true }) {
        SCOPED_TRACE(expanded ? "expanded" : "collapsed");
        auto* row = new AgentHistoryRow;
        row->setRecord(record);
        row->setExpanded(expanded);
        auto harness = QmlHarness(
            [](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(460, 360));
        harness.engine().rootContext()->setContextProperty(QStringLiteral("theRow"), row);
        QQuickItem* view = harness.load("import QtQuick\nimport Lumavert.Library\n"
                                        "AgentHistoryRow { row: theRow; width: 460 }\n");
        ASSERT_TRUE(view);
        harness.settle();
        ASSERT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
        delete row;
        harness.settle();
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

} // namespace
} // namespace lumavert
