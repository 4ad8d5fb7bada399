#include "app/writing/settings/SkillsSectionModel.h"

#include "core/writing/StarterSkills.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QStringList namesOf(const QList<Skill>& skills)
{
    QStringList names;
    for (const Skill& skill : skills)
        names.append(skill.name);
    return names;
}

class SkillsSectionModelTest : public ::testing::Test
{
protected:
    void SetUp() override { test::freshDefaults(); }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }

    QString folder() const { return temp.path() + QStringLiteral("/Skills"); }
    QString outside(const QString& name) const
    {
        return temp.path() + QStringLiteral("/in/") + name;
    }
    SkillStore store() const { return { folder(), std::nullopt }; }
    QStringList stored() const
    {
        QStringList files;
        QDirIterator it(folder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder()).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    QTemporaryDir temp;
};

TEST_F(SkillsSectionModelTest, AddingASkill)
{
    struct Case
    {
        const char* name;
        QString source;
        QByteArray text;
        // The chosen item is a folder holding the text as "SKILL.md".
        bool folder;
        QString problem;
        // The imported skill's id; empty when refused.
        QString id;
    };
    const QString cannotRead = SkillsSectionModel::cannotReadMessage;
    const Case cases[] = {
        { "file", "Middle guide.md", "---\nname: Middle guide\ndescription: Mid\n---\nBe brief.",
            false, "", "added.middle-guide" },
        { "folder", "thank-you", "---\nname: Thank you\n---\nBe warm.", true, "",
            "added.thank-you" },
        { "builtInNameInAnotherCase", "mine.md", "---\nname: linkedin POST\n---\nMine.", false,
            QStringLiteral("You already have a skill called \u201Clinkedin POST\u201D."), "" },
        { "userNameInAnotherCase", "again.md", "---\nname: ALPHA\n---\nAgain.", false,
            QStringLiteral("You already have a skill called \u201CALPHA\u201D."), "" },
        { "notASkill", "blank.md", "   \n", false, cannotRead, "" },
        { "folderWithoutSkillFile", "loose", "", true, cannotRead, "" },
        { "missing", "nowhere.md", {}, false, cannotRead, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        QDir(folder()).removeRecursively();
        QDir(temp.path() + "/in").removeRecursively();
        writeFile(folder() + "/alpha.md", "---\nname: Alpha\n---\nFirst.");
        writeFile(folder() + "/zed.md", "---\nname: zed\n---\nLast.");
        if (c.folder && c.text.isEmpty())
            writeFile(outside(c.source) + "/readme.txt", "no skill here");
        else if (c.folder)
            writeFile(outside(c.source) + "/SKILL.md", c.text);
        else if (!c.text.isNull())
            writeFile(outside(c.source), c.text);

        SkillsSectionModel model(store());
        // A problem from before goes only with a successful import.
        model.addSkill(outside("blank-before.md"));
        ASSERT_EQ(model.problemText(), cannotRead);
        const QStringList before = stored();
        const QList<Skill> listed = model.skills();

        model.addSkill(outside(c.source));
        EXPECT_EQ(model.problemText(), c.problem);
        if (c.id.isEmpty()) {
            EXPECT_EQ(stored(), before) << "nothing written";
            EXPECT_EQ(model.skills(), listed);
            EXPECT_TRUE(model.enabled().isEmpty());
            continue;
        }
        const QString name = c.id == "added.thank-you" ? "Thank you" : "Middle guide";
        EXPECT_EQ(model.skills().mid(0, 5), StarterSkills::all());
        EXPECT_EQ(namesOf(model.skills().mid(5)), (QStringList { "Alpha", name, "zed" }));
        EXPECT_EQ(model.enabled(), QSet<QString> { c.id });
        EXPECT_EQ(store().enabledIDs(), QSet<QString> { c.id });
        EXPECT_TRUE(stored().contains(c.id.mid(6) + ".md"));
        EXPECT_TRUE(model.enabledIds().contains(c.id));
    }
}

TEST_F(SkillsSectionModelTest, AFolderThatCannotBeMadeIsACannotReadProblem)
{
    writeFile(folder(), "a file where the folder should be");
    writeFile(outside("ok.md"), "---\nname: Fine\n---\nBody.");
    SkillsSectionModel model(store());
    model.addSkill(outside("ok.md"));
    EXPECT_EQ(model.problemText(), SkillsSectionModel::cannotReadMessage);
    EXPECT_EQ(model.skills(), StarterSkills::all());
}

TEST_F(SkillsSectionModelTest, CancelledChoiceChangesNothing)
{
    SkillsSectionModel model(store());
    model.addSkill(outside("absent.md"));
    int asked = 0;
    model.setChooser([&]() -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    });
    model.addSkill();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(model.problemText(), SkillsSectionModel::cannotReadMessage);
    EXPECT_EQ(model.skills(), StarterSkills::all());

    writeFile(outside("chosen.md"), "---\nname: Chosen\n---\nBody.");
    model.setChooser([&]() -> std::optional<QString> { return outside("chosen.md"); });
    model.addSkill();
    EXPECT_EQ(model.problemText(), QString());
    EXPECT_EQ(model.skills().size(), 6);
}

TEST_F(SkillsSectionModelTest, SwitchingRemovingAndViewing)
{
    writeFile(folder() + "/mine.md", "---\nname: Mine\n---\nMy guide.");
    // Given ids win over the stored ones at first.
    store().setEnabled(true, "starter.pitch-one-liner");
    SkillsSectionModel model(store(), QSet<QString> { "added.mine" });
    EXPECT_EQ(model.enabled(), QSet<QString> { "added.mine" });
    EXPECT_FALSE(model.isShowing());
    EXPECT_EQ(model.problemText(), QString());

    model.setEnabled("starter.parent-email", true);
    EXPECT_EQ(
        model.enabled(), (QSet<QString> { "starter.parent-email", "starter.pitch-one-liner" }))
        << "read back from the defaults";
    model.setEnabled("starter.pitch-one-liner", false);
    EXPECT_EQ(UserDefaults::standard()->stringArray(SkillStore::enabledKey),
        QStringList { "starter.parent-email" });

    QStringList removable;
    const SkillListModel& rows = *model.skillList();
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QModelIndex at = rows.index(row);
        if (rows.data(at, SkillListModel::RemovableRole).toBool())
            removable.append(rows.data(at, SkillListModel::SkillIdRole).toString());
    }
    EXPECT_EQ(removable, QStringList { "added.mine" });

    model.addSkill(outside("absent.md"));
    model.view("added.mine");
    ASSERT_TRUE(model.isShowing());
    EXPECT_EQ(model.showingSkill()["instructions"], "My guide.");
    model.setEnabled("added.mine", true);

    // A built-in skill stays whatever is asked.
    model.removeSkill("starter.linkedin-post");
    EXPECT_EQ(model.skills().size(), 6);

    model.removeSkill("added.mine");
    EXPECT_EQ(model.skills(), StarterSkills::all());
    EXPECT_FALSE(model.enabled().contains("added.mine"));
    EXPECT_FALSE(QFileInfo::exists(folder() + "/mine.md"));
    EXPECT_FALSE(model.isShowing()) << "its sheet closes with it";
    EXPECT_EQ(model.problemText(), SkillsSectionModel::cannotReadMessage) << "left as it was";

    model.view("starter.follow-up");
    EXPECT_EQ(model.showing()->name, "Polite follow-up");
    model.dismiss();
    EXPECT_FALSE(model.isShowing());
    model.view("added.unknown");
    EXPECT_FALSE(model.isShowing());
}

TEST(SkillsSectionBadge, FromTheFirstAppEntry)
{
    struct Case
    {
        QStringList apps;
        std::optional<QString> badge;
    };
    const Case cases[] = {
        { {}, std::nullopt },
        { { "linkedin.com", "com.linkedin.LinkedIn" }, "LinkedIn" },
        { { "YouTube.com" }, "YouTube" },
        { { "github.io" }, "GitHub" },
        { { "web.whatsapp.com" }, "Web" },
        { { "x.com" }, "X" },
        { { "mAil.example.org" }, "MAil" },
        { { "com.apple.Notes" }, "Notes" },
        { { "org.gnome.TextEditor" }, "TextEditor" },
        { { "io.github.Foo" }, "Foo" },
        { { "com.linkedin.LinkedIn", "x.com" }, "LinkedIn" },
        { { "Notes", "linkedin.com" }, "Notes" },
        { { "..." }, std::nullopt },
        { { "" }, std::nullopt },
        { { ".youtube." }, "YouTube" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apps.join(' ').toStdString());
        Skill skill;
        skill.apps = c.apps;
        EXPECT_EQ(SkillsSectionModel::badgeLabel(skill), c.badge);
    }
    EXPECT_EQ(SkillsSectionModel::badgeLabel(StarterSkills::all().at(0)), "LinkedIn");
}

TEST_F(SkillsSectionModelTest, TheListShowsEverySkillByItsRolesAndFollowsChanges)
{
    writeFile(folder() + "/weekly.md",
        "---\nname: Weekly update\ndescription: The Friday note\napps: com.apple.Notes\n---\nBe "
        "brief.");
    writeFile(folder() + "/quiet.md", "---\nname: Quiet\ndescription:\n---\nKeep it short.");
    SkillsSectionModel model(store());
    SkillListModel& rows = *model.skillList();
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(rows.rowCount(), int(model.skills().size()));

    const struct
    {
        QString id;
        QString name;
        QString summary;
        QString badge;
        bool removable;
    } cases[] = {
        { StarterSkills::all().at(0).id, StarterSkills::all().at(0).name,
            StarterSkills::all().at(0).summary, "LinkedIn", false },
        { "added.weekly", "Weekly update", "The Friday note", "Notes", true },
        { "added.quiet", "Quiet", "", "", true },
    };
    const QHash<int, QByteArray> names = rows.roleNames();
    const auto role = [&names](const char* name) { return names.key(name, -1); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        int found = -1;
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.data(rows.index(row), role("skillId")).toString() == c.id)
                found = row;
        }
        ASSERT_NE(found, -1);
        const QModelIndex at = rows.index(found);
        EXPECT_EQ(rows.data(at, role("skillName")).toString(), c.name);
        EXPECT_EQ(rows.data(at, role("summary")).toString(), c.summary);
        EXPECT_EQ(rows.data(at, role("badgeLabel")).toString(), c.badge);
        EXPECT_EQ(rows.data(at, role("removable")).toBool(), c.removable);
    }

    // A switch keeps every row; adding and removing a skill make them afresh.
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    model.setEnabled("added.weekly", true);
    EXPECT_EQ(reset.count(), 0);
    const int before = rows.rowCount();
    writeFile(outside("thanks.md"), "---\nname: Thanks\n---\nBe warm.");
    model.addSkill(outside("thanks.md"));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(rows.rowCount(), before + 1);
    model.removeSkill("added.weekly");
    EXPECT_EQ(rows.rowCount(), before);
    EXPECT_EQ(rows.data(rows.index(0), role("skillId")), model.skills().at(0).id);
}

} // namespace
} // namespace lumavert
