#include "tests/app/whole/WholeAppTest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

QString activeWindowName()
{
    QProcess process;
    process.start(QStringLiteral("xdotool"),
        { QStringLiteral("getactivewindow"), QStringLiteral("getwindowname") });
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Through XTest, as the keyboard would.
bool press(const QString& keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("key"), keys }) == 0;
}

QStringList draftTexts(const QString& folder)
{
    QStringList texts;
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("*.json") }, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            texts << QJsonDocument::fromJson(file.readAll())
                         .object()
                         .value(QStringLiteral("text"))
                         .toString();
    }
    return texts;
}

using QuickDraftWholeTest = WholeAppTest;

TEST_F(QuickDraftWholeTest, TheShortcutOpensThePanelSpeechLandsInItAndCtrlEnterPastesBack)
{
    answerWith(kSpoken, 2);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    ASSERT_TRUE(activate(*m_field));
    const QString quickDraft = QStringLiteral("Quick draft");
    // The shortcut is bound once the controller has started.
    ASSERT_TRUE(spinUntil(
        [&] {
            if (activeWindowName() == quickDraft)
                return true;
            press(QStringLiteral("ctrl+alt+n"));
            return spinUntil([&] { return activeWindowName() == quickDraft; }, 3000);
        },
        40000))
        << app->log().toStdString();

    const qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    EXPECT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)")) << app->log().toStdString();
    const QString drafts = m_home->dataRoot() + QStringLiteral("/Drafts");
    EXPECT_TRUE(spinUntil([&] { return draftTexts(drafts).contains(kSpoken); }, 10000))
        << draftTexts(drafts).join(u'|').toStdString();
    EXPECT_TRUE(fieldText().isEmpty()); // the dictation went into the draft, not the entry

    ASSERT_TRUE(press(QStringLiteral("ctrl+Return")));
    EXPECT_TRUE(spinUntil([&] { return fieldText() == kSpoken; }, 15000))
        << fieldText().toStdString() << "\n"
        << app->log().toStdString();

    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

} // namespace
} // namespace lumavert::test
