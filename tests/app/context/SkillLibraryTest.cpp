#include "app/context/SkillLibrary.h"

#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/Gate.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

using Node = FakeAccessibilityReader::Node;

constexpr qint32 pid = 4242;

struct File
{
    QString name;
    QString text;
};

struct Case
{
    const char* name;
    std::vector<File> files;
    QStringList enabled;
    std::optional<QString> bundleID;
    // What the fake tree answers as the focused window's title; nothing: the application has no
    // focused window.
    std::optional<QString> treeTitle;
    std::optional<QString> givenTitle;
    QString spoken;
    QStringList chosen;
    // The tree is asked about the window.
    bool readsTree;
};

QStringList namesOf(const QList<Skill>& skills)
{
    QStringList names;
    for (const Skill& skill : skills)
        names.append(skill.name);
    return names;
}

class SkillLibraryTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override { test::freshDefaults(); }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }

    void write(const File& file) const
    {
        const QString path = folder() + QLatin1Char('/') + file.name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.text.toUtf8());
    }
    QString folder() const { return temp.path() + QStringLiteral("/Skills"); }

    QTemporaryDir temp;
    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
};

TEST_P(SkillLibraryTest, ChoosesAndLogsTheSkillsThatFit)
{
    const Case& c = GetParam();
    for (const File& file : c.files)
        write(file);
    const SkillStore store { folder(), std::nullopt };
    for (const QString& id : c.enabled)
        store.setEnabled(true, id);

    Node app;
    app.pid = pid;
    if (c.treeTitle) {
        app.focusedWindow = QStringLiteral("window");
        Node window;
        window.name = c.treeTitle;
        reader->add(QStringLiteral("window"), window);
    }
    reader->add(QStringLiteral("app"), app);

    test::LogLines log;
    const QList<Skill> chosen = QCoro::waitFor(
        SkillLibrary::loadSkills({ store, reader }, pid, c.bundleID, c.givenTitle, c.spoken));

    EXPECT_EQ(namesOf(chosen), c.chosen);
    QStringList skillLines;
    for (const QString& line : log.lines())
        if (line.startsWith(QStringLiteral("skills:")))
            skillLines.append(line);
    if (c.chosen.isEmpty())
        EXPECT_TRUE(skillLines.isEmpty()) << skillLines.join('\n').toStdString();
    else
        EXPECT_EQ(skillLines, QStringList { QStringLiteral("skills: ") + c.chosen.join(", ") });

    EXPECT_EQ(reader->callCount() > 0, c.readsTree);
    for (const auto timeout : reader->timeouts())
        EXPECT_EQ(timeout, SkillLibrary::titleTimeout);
}

const File alpha { "alpha.md", "---\nname: Alpha guide\n---\nShort and plain." };
const File beta { "beta/SKILL.md", "---\nname: beta guide\n---\nWarm." };
const File web { "web.md",
    "---\nname: Web post\napps: linkedin.com\nkeywords: launch\n---\nFor the web." };

INSTANTIATE_TEST_SUITE_P(Cases, SkillLibraryTest,
    ::testing::Values(Case { "appAndKeywordWithoutSwitch", {}, {}, "com.linkedin.LinkedIn", {}, {},
                          "write a post about the launch", { "LinkedIn post" }, true },
        Case {
            "appWithoutKeyword", {}, {}, "com.linkedin.LinkedIn", {}, {}, "hello there", {}, true },
        Case {
            "keywordInAnotherApp", {}, {}, "org.gnome.TextEditor", {}, {}, "a new post", {}, true },
        Case { "switchedOnWithoutAppsEverywhere", {}, { "starter.parent-email" },
            "org.gnome.TextEditor", {}, {}, "fix this", { "Parent email" }, true },
        Case { "namedWhileOffInAnotherApp", {}, {}, "org.gnome.TextEditor", {}, {},
            "use my LinkedIn post skill", { "LinkedIn post" }, true },
        Case { "webDomainInTheTitle", { web }, { "added.web" }, "firefox",
            "Feed | LINKEDIN — Mozilla Firefox", {}, "", { "Web post" }, true },
        Case {
            "webDomainWithoutATitle", { web }, { "added.web" }, "firefox", {}, {}, "", {}, true },
        Case { "webDomainOffNeedsItsKeyword", { web }, {}, "firefox", "LinkedIn", {},
            "about the launch", { "Web post" }, true },
        Case { "equalScoresKeepStoreOrder", { beta, alpha },
            { "added.beta", "added.alpha", "starter.patient-letter" }, "org.gnome.TextEditor", {},
            {}, "", { "Patient letter", "Alpha guide", "beta guide" }, true },
        Case { "fourQualifyThreeReturned", {},
            { "starter.parent-email", "starter.patient-letter", "starter.follow-up",
                "starter.pitch-one-liner" },
            {}, {}, {}, "remind them about the pitch",
            { "Polite follow-up", "Pitch one-liner", "Parent email" }, true },
        Case { "givenTitleAsksNothing", { web }, { "added.web" }, "firefox", "Mail", "linkedin", "",
            { "Web post" }, false },
        Case { "givenTitleIsUsed", { web }, { "added.web" }, "firefox", "LinkedIn", "Mail", "", {},
            false }),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(SkillLibrary, WindowTitleNeedsAnApplicationAndAFocusedWindow)
{
    FakeAccessibilityReader reader;
    EXPECT_EQ(SkillLibrary::focusedWindowTitle(reader, pid), std::nullopt);

    Node app;
    app.pid = pid;
    app.focusedWindow = QStringLiteral("window");
    reader.add(QStringLiteral("app"), app);
    EXPECT_EQ(SkillLibrary::focusedWindowTitle(reader, pid), std::nullopt) << "window not in tree";

    Node window;
    window.name = QStringLiteral("Inbox — Thunderbird");
    reader.add(QStringLiteral("window"), window);
    EXPECT_EQ(SkillLibrary::focusedWindowTitle(reader, pid), "Inbox — Thunderbird");
    EXPECT_EQ(SkillLibrary::focusedWindowTitle(reader, pid + 1), std::nullopt);
}

TEST(SkillLibrary, ALookupPastItsDeadlineGoesOnWithoutSkills)
{
    test::freshDefaults();
    QTemporaryDir temp;
    const SkillStore store { temp.path() + QStringLiteral("/Skills"), std::nullopt };
    // The title read hangs, as in a frozen application.
    auto gate = std::make_shared<test::Gate>();
    // Whatever fails, the held call is let go before the test ends.
    const auto release = qScopeGuard([gate] { gate->open(); });
    auto reader = std::make_shared<FakeAccessibilityReader>();
    reader->onCall = [gate](const AccessibilityReader::Element&) { gate->wait(); };
    FakeClock clock;
    const std::optional<QString> linkedIn = QStringLiteral("com.linkedin.LinkedIn");
    const QString spoken = QStringLiteral("write a post about the launch");

    test::LogLines log;
    auto pending = SkillLibrary::loadSkills({ store, reader, &clock }, pid, linkedIn, {}, spoken);
    // The folder is listed first; then the title read hangs.
    ASSERT_TRUE(test::spinUntil([&] { return reader->callCount() > 0; }));
    ASSERT_TRUE(gate->hasWaiter());
    const auto limit
        = std::chrono::milliseconds(qint64(SkillLibrary::lookupDeadlineSeconds * 1000));
    clock.advance(limit - 1ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending.isReady());
    clock.advance(1ms);
    ASSERT_TRUE(test::spinUntil([&] { return pending.isReady(); }));
    EXPECT_TRUE(QCoro::waitFor(pending).isEmpty());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("skills: the lookup ran out of time")))
        << log.lines().join('\n').toStdString();

    // Once the application answers again, the skills come back.
    gate->open();
    const QList<Skill> next = QCoro::waitFor(
        SkillLibrary::loadSkills({ store, reader, &clock }, pid, linkedIn, {}, spoken));
    EXPECT_EQ(namesOf(next), QStringList { QStringLiteral("LinkedIn post") });
    UserDefaultsBackend::install(nullptr);
}

} // namespace
} // namespace lumavert
