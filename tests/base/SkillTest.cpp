#include "base/Skill.h"
#include "core/writing/SkillRouter.h"
#include "core/writing/SkillStore.h"
#include "core/writing/StarterSkills.h"
#include "platform/UserDefaults.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumavert;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList idsOf(const QList<Skill>& skills)
{
    QStringList ids;
    for (const Skill& skill : skills)
        ids.append(skill.id);
    return ids;
}

// A FIFO whose writer gives a whole skill to the first reader that opens it; a reader that
// never opens it leaves the writer waiting until the FIFO is let go.
class SkillFifo
{
public:
    SkillFifo(const QString& path, QByteArray text)
        : m_path(QFile::encodeName(path))
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_writer = std::thread([this, text = std::move(text)] {
                // A reader that looked and left makes the write fail, not end the process.
                sigset_t pipeSignal;
                sigemptyset(&pipeSignal);
                sigaddset(&pipeSignal, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
                const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
                if (fd < 0)
                    return;
                [[maybe_unused]] const auto written = ::write(fd, text.constData(), text.size());
                ::close(fd);
            });
    }
    ~SkillFifo()
    {
        if (!m_made)
            return;
        const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (reader >= 0)
            ::close(reader);
    }
    bool isMade() const { return m_made; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::thread m_writer;
};

Skill plain(const QString& id, const QStringList& apps = {}, const QStringList& keywords = {})
{
    return { id, id, "", apps, keywords, "guide" };
}

} // namespace

struct ParseCase
{
    const char* name;
    QString text;
    std::optional<Skill> expected;
};

TEST(Skill, Parse)
{
    const QString longBody(7000, QLatin1Char('x'));
    const QString longParagraph(200, QLatin1Char('p'));
    const std::vector<ParseCase> cases {
        { "frontMatter",
            "---\nname: 'Thank you'\ndescription: \"Say thanks\"\napps: com.a, b.com,\n"
            "keywords:  Thanks, ,Gratitude \nother: x\nno colon line\n---\n\nBe warm.\n",
            Skill { "id", "Thank you", "Say thanks", { "com.a", "b.com" },
                { "thanks", "gratitude" }, "Be warm." } },
        { "laterKeyWinsAndKeysIgnoreCase", "---\nName: A\nNAME: B\n---\nBody",
            Skill { "id", "B", "Body", {}, {}, "Body" } },
        { "onlyFrontMatterWithDescription", "---\ndescription: Does things\n---",
            Skill { "id", "id", "Does things", {}, {}, "" } },
        { "onlyFrontMatterWithoutDescription", "---\nname: X\n---", std::nullopt },
        { "onlyFrontMatterWithEmptyDescription", "---\ndescription:\n---\n", std::nullopt },
        { "emptyDescriptionStillWins", "---\ndescription: \n---\nThe body.",
            Skill { "id", "id", "", {}, {}, "The body." } },
        { "headingThenParagraph", "# Cover letter\n\nA letter for a job.\n\nMore.",
            Skill { "id", "Cover letter", "A letter for a job.", {}, {},
                "# Cover letter\n\nA letter for a job.\n\nMore." } },
        { "headingJoinedToText", "## Title\nright under\n\nSummary",
            Skill { "id", "Title\nright under", "Summary", {}, {},
                "## Title\nright under\n\nSummary" } },
        { "noClosingLine", "---\nname: X\nBody",
            Skill { "id", "id", "---\nname: X\nBody", {}, {}, "---\nname: X\nBody" } },
        { "crlfLines", "---\r\nname: Win\r\n---\r\nBody",
            Skill { "id", "Win", "Body", {}, {}, "Body" } },
        { "summaryCut", longParagraph,
            Skill { "id", "id", longParagraph.left(160), {}, {}, longParagraph } },
        { "instructionsCut", longBody,
            Skill { "id", "id", longBody.left(160), {}, {}, longBody.left(6000) } },
        { "blank", " \n\t ", std::nullopt },
        { "bareHash", "#\n\nAlways polite.",
            Skill { "id", "id", "Always polite.", {}, {}, "#\n\nAlways polite." } },
        { "hashesAndSpaces", "## #  \n\nBody",
            Skill { "id", "id", "Body", {}, {}, "## #  \n\nBody" } },
        { "hashesAndTab", "#\t#\n\nBody", Skill { "id", "id", "Body", {}, {}, "#\t#\n\nBody" } },
        { "bareHashUnderFrontMatterName", "---\nname: Kept\n---\n#\n\nBody",
            Skill { "id", "Kept", "Body", {}, {}, "#\n\nBody" } },
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(Skill::parse(c.text, "id"), c.expected) << c.name;
}

TEST(SkillRouter, Matching)
{
    const Skill linkedin = StarterSkills::all().at(0);
    const QSet<QString> none;
    const auto chosen = [&](const QSet<QString>& enabled, std::optional<QString> bundle,
                            std::optional<QString> title, const QString& text) {
        return !SkillRouter::matching({ linkedin }, enabled, bundle, title, text).isEmpty();
    };
    // Off: chosen when named, in any application.
    EXPECT_TRUE(chosen(none, "org.gnome.TextEditor", {}, "use my LINKEDIN POST skill"));
    // Off, in its application: only with a keyword too.
    EXPECT_FALSE(chosen(none, "com.linkedin.LinkedIn", {}, "hello there"));
    EXPECT_TRUE(chosen(none, "com.linkedin.LinkedIn", {}, "a new post"));
    EXPECT_TRUE(chosen(none, "firefox", "Feed | LinkedIn", "write about linkedin"));
    EXPECT_FALSE(chosen(none, "firefox", "Feed | Mastodon", "write a post"));
    // On: chosen in its applications, by bundle id or web site title.
    const QSet<QString> on { linkedin.id };
    EXPECT_TRUE(chosen(on, "com.linkedin.linkedin", {}, "anything"));
    EXPECT_TRUE(chosen(on, {}, "(3) LinkedIn — Firefox", "anything"));
    EXPECT_FALSE(chosen(on, "org.gnome.TextEditor", "notes.txt", "anything"));

    // A skill without a name is chosen only by its apps and keywords, switched on or off.
    for (const QString& name : { QString(), QStringLiteral(" ") }) {
        Skill nameless = plain("nameless", { "org.gnome.TextEditor" });
        nameless.name = name;
        const QSet<QString> namelessOn { "nameless" };
        EXPECT_TRUE(SkillRouter::matching({ nameless }, none, {}, {}, "any request").isEmpty());
        EXPECT_TRUE(SkillRouter::matching({ nameless }, namelessOn, "firefox", {}, "any request")
                        .isEmpty());
        EXPECT_EQ(
            SkillRouter::matching({ nameless }, namelessOn, "org.gnome.TextEditor", {}, "x").size(),
            1);
    }
    // What a file whose heading is a bare "#" becomes is no name found everywhere.
    const auto bare = Skill::parse("#\n\nAlways polite.", "added.bare");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(SkillRouter::matching({ *bare }, none, {}, {}, "write a reply").isEmpty());

    // Application ids of any top-level domain match only by id, never by a word in a title.
    const Skill editor = plain("editor", { "org.gnome.TextEditor", "io.github.Notes" });
    const QSet<QString> editorOn { "editor" };
    EXPECT_TRUE(SkillRouter::matching({ editor }, editorOn, {}, "Organising notes — Firefox", "x")
                    .isEmpty());
    EXPECT_TRUE(SkillRouter::matching({ editor }, editorOn, {}, "io — Firefox", "x").isEmpty());
    EXPECT_EQ(
        SkillRouter::matching({ editor }, editorOn, "org.gnome.texteditor", {}, "x").size(), 1);

    // "com." entries match only by bundle id; entries without a dot too.
    const Skill mail = plain("mail", { "com.apple.mail", "thunderbird" });
    const QSet<QString> mailOn { "mail" };
    EXPECT_FALSE(SkillRouter::matching({ mail }, mailOn, {}, "com - apple", "x").size());
    EXPECT_FALSE(SkillRouter::matching({ mail }, mailOn, {}, "thunderbird", "x").size());
    EXPECT_EQ(SkillRouter::matching({ mail }, mailOn, "Thunderbird", {}, "x").size(), 1);

    // Five switched-on skills without apps: the first three in input order.
    QList<Skill> five;
    QSet<QString> allOn;
    for (int i = 0; i < 5; ++i) {
        five.append(plain(QStringLiteral("s%1").arg(i)));
        allOn.insert(five.last().id);
    }
    EXPECT_EQ(idsOf(SkillRouter::matching(five, allOn, {}, {}, "text")),
        (QStringList { "s0", "s1", "s2" }));
    // Higher scores first: named (100+60) before a keyword (65) before plain (60).
    five[4].keywords = { "text" };
    EXPECT_EQ(idsOf(SkillRouter::matching(five, allOn, {}, {}, "text for s3")),
        (QStringList { "s3", "s4", "s0" }));
}

class SkillStoreTest : public ::testing::Test
{
protected:
    SkillStoreTest() { test::freshDefaults(); }

    QString folder() const { return temp.path() + "/Skills"; }
    SkillStore store() const { return { folder(), std::nullopt }; }

    QTemporaryDir temp;
};

TEST_F(SkillStoreTest, LoadsFilesAndFoldersAfterTheStarters)
{
    writeFile(folder() + "/zeta.md", "# Zeta\n\nLast by name.");
    writeFile(folder() + "/Alpha.MD", "---\nname: alpha\n---\nFirst by name.");
    writeFile(folder() + "/bundle/SKILL.md", "---\nname: Middle\n---\nFrom a folder.");
    writeFile(folder() + "/empty-folder/readme.txt", "nothing");
    writeFile(folder() + "/notes.txt", "# Not\n\nmarkdown");
    writeFile(folder() + "/.md", "# Hidden\n\nno extension");
    writeFile(folder() + "/broken.md", "\xff\xfe bad utf-8");
    writeFile(folder() + "/blank.md", "  \n");

    const QList<Skill> skills = store().skills();
    ASSERT_EQ(skills.size(), 8);
    EXPECT_EQ(skills.mid(0, 5), StarterSkills::all());
    EXPECT_EQ(idsOf(skills.mid(5)), (QStringList { "added.Alpha", "added.bundle", "added.zeta" }));
    EXPECT_EQ(skills.at(6).instructions, "From a folder.");

    EXPECT_EQ((SkillStore { temp.path() + "/missing", {} }.skills()), StarterSkills::all());
}

TEST_F(SkillStoreTest, OnlyRegularFilesWithinTheCapAreSkills)
{
    const QByteArray guide = "---\nname: Piped\n---\nFrom a pipe.";
    SkillFifo loose(folder() + "/piped.md", guide);
    SkillFifo inFolder(folder() + "/bundle/SKILL.md", guide);
    ASSERT_TRUE(loose.isMade() && inFolder.isMade());
    const QByteArray header = "---\nname: Long\n---\n";
    writeFile(folder() + "/long.md",
        header + QByteArray(SkillStore::maximumFileBytes - header.size() + 1, 'x'));
    writeFile(folder() + "/fits.md",
        "---\nname: Fits\n---\n" + QByteArray(SkillStore::maximumFileBytes / 2, 'y'));
    ASSERT_TRUE(QFile::link("/dev/null", folder() + "/device.md"));

    EXPECT_EQ(
        idsOf(store().skills().mid(StarterSkills::all().size())), QStringList { "added.fits" });

    // Into a folder of its own: a FIFO left in the folder would hold every later listing.
    SkillFifo imported(temp.path() + "/in/piped.md", guide);
    ASSERT_TRUE(imported.isMade());
    const SkillStore other { temp.path() + "/other", std::nullopt };
    EXPECT_EQ(other.importSkill(temp.path() + "/in/piped.md"),
        tl::make_unexpected(SkillStore::ImportProblem::notASkill()));
}

TEST_F(SkillStoreTest, SwitchedOnIdsAreStoredSorted)
{
    const SkillStore s = store();
    s.setEnabled(true, "starter.pitch-one-liner");
    s.setEnabled(true, "added.b");
    s.setEnabled(true, "added.a");
    s.setEnabled(false, "added.b");
    EXPECT_EQ(UserDefaults::standard()->stringArray(SkillStore::enabledKey),
        (QStringList { "added.a", "starter.pitch-one-liner" }));
    EXPECT_EQ(s.enabledIDs(), (QSet<QString> { "added.a", "starter.pitch-one-liner" }));
}

TEST_F(SkillStoreTest, ImportNamesTheFileBySlugAndNeverReplaces)
{
    const SkillStore s = store();
    writeFile(temp.path() + "/in/Cover Letter!.txt", "# Cover letter\n\nFor jobs.");
    const auto first = s.importSkill(temp.path() + "/in/Cover Letter!.txt");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->id, "added.cover-letter");
    EXPECT_EQ(first->name, "Cover letter");
    EXPECT_TRUE(QFile::exists(folder() + "/cover-letter.md"));
    EXPECT_FALSE(s.enabledIDs().contains(first->id)) << "an import is not switched on";

    // Same slug, another name: stored beside it, never over it.
    writeFile(temp.path() + "/in2/cover letter.md", "---\nname: Other letter\n---\nBody");
    const auto second = s.importSkill(temp.path() + "/in2/cover letter.md");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->id, "added.cover-letter-2");
    QFile kept(folder() + "/cover-letter.md");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(Skill::parse(QString::fromUtf8(kept.readAll()), "x")->name, "Cover letter");

    // A folder with the slug's name is taken too.
    QDir().mkpath(folder() + "/memo");
    writeFile(temp.path() + "/in3/Memo.md", "---\nname: Memo\n---\nShort.");
    EXPECT_EQ(s.importSkill(temp.path() + "/in3/Memo.md")->id, "added.memo-2");

    // Nothing but punctuation: a fallback name, still readable back.
    writeFile(temp.path() + "/in4/!!!.md", "---\nname: Shouty\n---\nLoud.");
    const auto shouty = s.importSkill(temp.path() + "/in4/!!!.md");
    ASSERT_TRUE(shouty.has_value());
    EXPECT_EQ(shouty->id, "added.skill");
    EXPECT_TRUE(idsOf(s.skills()).contains("added.skill"));
}

TEST_F(SkillStoreTest, ImportRefusals)
{
    const SkillStore s = store();
    writeFile(temp.path() + "/in/dup.md", "---\nname: LINKEDIN post\n---\nMine.");
    EXPECT_EQ(s.importSkill(temp.path() + "/in/dup.md"),
        tl::make_unexpected(SkillStore::ImportProblem::alreadyThere("LINKEDIN post")));
    EXPECT_FALSE(QDir(folder()).exists()) << "nothing is written before the duplicate check";

    writeFile(temp.path() + "/in/bad.md", "\xc3\x28 invalid");
    EXPECT_EQ(s.importSkill(temp.path() + "/in/bad.md"),
        tl::make_unexpected(SkillStore::ImportProblem::notASkill()));
    writeFile(temp.path() + "/in/blank.md", "\n\n");
    EXPECT_EQ(s.importSkill(temp.path() + "/in/blank.md"),
        tl::make_unexpected(SkillStore::ImportProblem::notASkill()));
    EXPECT_EQ(s.importSkill(temp.path() + "/in/missing.md"),
        tl::make_unexpected(SkillStore::ImportProblem::notASkill()));

    // A folder brings its SKILL.md.
    writeFile(temp.path() + "/in/Weekly Report/SKILL.md", "# Weekly\n\nEvery Friday.");
    EXPECT_EQ(s.importSkill(temp.path() + "/in/Weekly Report")->id, "added.weekly-report");
}

TEST_F(SkillStoreTest, AnImportThatCannotBeWrittenIsRefusedAndLeavesNoSkill)
{
    const SkillStore s = store();
    writeFile(temp.path() + "/in/Memo.md", "---\nname: Memo\n---\nShort.");
    tl::expected<Skill, SkillStore::ImportProblem> imported;
    {
        test::FullDisk full;
        ASSERT_TRUE(full.isFull());
        imported = s.importSkill(temp.path() + "/in/Memo.md");
    }
    EXPECT_FALSE(imported);
    EXPECT_FALSE(QFile::exists(folder() + "/memo.md"));
    EXPECT_FALSE(idsOf(s.skills()).contains("added.memo"));
}

TEST_F(SkillStoreTest, RemoveStaysInsideTheFolder)
{
    const SkillStore s = store();
    writeFile(folder() + "/post.md", "# Post\n\nBody");
    writeFile(folder() + "/post/SKILL.md", "# Post folder\n\nBody");
    s.setEnabled(true, "added.post");
    s.remove("added.post");
    EXPECT_FALSE(QFile::exists(folder() + "/post.md"));
    EXPECT_FALSE(QDir(folder() + "/post").exists());
    EXPECT_FALSE(s.enabledIDs().contains("added.post"));

    // Ways out of the folder are refused.
    writeFile(temp.path() + "/outside.md", "# Keep\n\nme");
    writeFile(temp.path() + "/outside/keep.txt", "me");
    s.remove("added.../outside");
    EXPECT_TRUE(QFile::exists(temp.path() + "/outside.md"));
    EXPECT_TRUE(QFile::exists(temp.path() + "/outside/keep.txt"));

    // A link inside the folder goes; what it points at stays.
    ASSERT_TRUE(QFile::link(temp.path() + "/outside", folder() + "/linked"));
    ASSERT_TRUE(QFile::link(temp.path() + "/outside.md", folder() + "/linked.md"));
    s.remove("added.linked");
    EXPECT_FALSE(QFileInfo(folder() + "/linked").isSymLink());
    EXPECT_FALSE(QFileInfo(folder() + "/linked.md").isSymLink());
    EXPECT_TRUE(QFile::exists(temp.path() + "/outside/keep.txt"));
    EXPECT_TRUE(QFile::exists(temp.path() + "/outside.md"));

    // Starter skills cannot be removed.
    s.setEnabled(true, "starter.follow-up");
    s.remove("starter.follow-up");
    EXPECT_TRUE(s.enabledIDs().contains("starter.follow-up"));
    EXPECT_EQ(s.skills().mid(0, 5), StarterSkills::all());
}

TEST(SkillStore, Slug)
{
    const std::vector<std::pair<QString, QString>> cases {
        { "Cover Letter!", "cover-letter" },
        { "--a  b__c--", "a-b__c" },
        { QString::fromUtf8("Über Café"), QString::fromUtf8("über-café") },
        { "!!!", "" },
        { QString(80, QLatin1Char('a')), QString(60, QLatin1Char('a')) },
        // A cut that would end in a dash.
        { QString(60, QLatin1Char('a')) + " b", QString(60, QLatin1Char('a')) },
        { QString(59, QLatin1Char('a')) + " b", QString(59, QLatin1Char('a')) },
        { QString(58, QLatin1Char('a')) + " b c", QString(58, QLatin1Char('a')) + "-b" },
    };
    for (const auto& [name, slug] : cases)
        EXPECT_EQ(SkillStore::slug(name), slug) << name.toStdString();
}

TEST(StarterSkills, FiveInOrder)
{
    const QList<Skill>& starters = StarterSkills::all();
    EXPECT_EQ(idsOf(starters),
        (QStringList { "starter.linkedin-post", "starter.parent-email", "starter.patient-letter",
            "starter.follow-up", "starter.pitch-one-liner" }));
    EXPECT_EQ(starters.at(0).apps, (QStringList { "linkedin.com", "com.linkedin.LinkedIn" }));
    EXPECT_EQ(starters.at(3).keywords.size(), 5);
    for (const Skill& skill : starters) {
        EXPECT_FALSE(skill.instructions.isEmpty());
        EXPECT_LE(skill.instructions.size(), Skill::maxInstructions);
    }
}
