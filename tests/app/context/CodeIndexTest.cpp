#include "app/context/CodeIndex.h"

#include "platform/fake/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

class CodeIndexTest : public ::testing::Test
{
protected:
    CodeIndexTest()
        : home(base.path() + QStringLiteral("/home/ana"))
    {
        QDir().mkpath(home);
    }

    void touch(const QString& relative) const
    {
        const QString path = home + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    }
    void makeFolder(const QString& relative) const
    {
        QDir().mkpath(home + QLatin1Char('/') + relative);
    }
    QString at(const QString& relative) const { return home + QLatin1Char('/') + relative; }

    CodeIndex::Dependencies dependencies()
    {
        CodeIndex::Dependencies d;
        d.home = home;
        d.personalFolders = { at("Documents"), at("Desktop"), at("Downloads") };
        d.clock = &clock;
        return d;
    }

    QTemporaryDir base;
    QString home;
    FakeClock clock;
};

TEST_F(CodeIndexTest, FindsTheProjectOnlyWhereItMayLook)
{
    makeFolder("work/parser/.git");
    touch("work/parser/src/deep/Lexer.rs");
    touch("work/linked/.git"); // a linked work tree's ".git" is a file
    touch("work/linked/Main.kt");
    makeFolder("Documents/notes/.git");
    touch("Documents/notes/Draft.py");
    touch("scratch/Loose.py");
    // A link that makes a path outside look like a project while it is the home folder.
    touch(".git");
    QFile::link(home, at("work/alias"));
    // Twelve folders deep: the project's ".git" sits in the 11th folder above the document's.
    QString deep = "tall/.git";
    makeFolder(deep);
    QString path = "tall";
    for (int i = 0; i < 11; ++i)
        path += QStringLiteral("/d%1").arg(i);
    touch(path + "/Found.rs");
    touch(path + "/d11/Lost.rs");

    CodeIndex index(dependencies());
    struct Case
    {
        QString document;
        std::optional<QString> root;
    };
    const Case cases[] = {
        { at("work/parser/src/deep/Lexer.rs"), at("work/parser") },
        { at("work/parser/src/../src/deep/Lexer.rs"), at("work/parser") },
        { at("work/linked/Main.kt"), at("work/linked") },
        { at("Documents/notes/Draft.py"), std::nullopt },
        { at("Documents"), std::nullopt },
        // The home folder's own ".git" is never used.
        { at("scratch/Loose.py"), std::nullopt },
        { at("work/alias/scratch/Loose.py"), std::nullopt },
        { at(path + "/Found.rs"), at("tall") },
        { at(path + "/d11/Lost.rs"), std::nullopt },
        { QStringLiteral("/proc/self/cwd/src/x.c"), std::nullopt },
        { QStringLiteral("/sys/kernel/x.c"), std::nullopt },
        { QStringLiteral("/media/ana/USB/repo/x.c"), std::nullopt },
        { QStringLiteral("/run/media/ana/USB/repo/x.c"), std::nullopt },
        { QStringLiteral("/mnt/disk/repo/x.c"), std::nullopt },
        { QStringLiteral("/x.c"), std::nullopt },
        { QStringLiteral("relative/x.c"), std::nullopt },
    };
    for (const Case& item : cases)
        EXPECT_EQ(index.projectRoot(item.document), item.root) << item.document.toStdString();
}

TEST_F(CodeIndexTest, TheScanSkipsDependencyHiddenAndLinkedFolders)
{
    makeFolder("p/.git");
    touch("p/src/Parser.ts");
    touch("p/node_modules/left-pad/Index.ts");
    touch("p/lib/.venv/Activate.py");
    touch("p/.cache/Hidden.rs");
    touch("p/build/Generated.cpp");
    touch("p/.env");
    makeFolder("elsewhere");
    touch("elsewhere/Outside.rs");
    QFile::link(at("elsewhere"), at("p/outside"));
    QFile::link(at("elsewhere/Outside.rs"), at("p/Linked.rs"));

    CodeIndex index(dependencies());
    QStringList names;
    for (const auto& file : index.scan(at("p")))
        names.append(file.name);
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral(".env"), QStringLiteral("Parser.ts") }));
}

TEST_F(CodeIndexTest, AScanStopsAtItsFileLimitOrItsTimeBudget)
{
    makeFolder("big/.git");
    QDir folder(at("big"));
    for (int i = 0; i < CodeIndex::fileLimit + 5; ++i) {
        QFile file(folder.filePath(QStringLiteral("F%1.c").arg(i)));
        file.open(QIODevice::WriteOnly);
    }
    {
        CodeIndex index(dependencies());
        EXPECT_EQ(int(index.scan(at("big")).size()), CodeIndex::fileLimit);
    }
    auto d = dependencies();
    int listed = 0;
    d.listed = [&](const QString&) {
        if (++listed == 100)
            clock.advance(std::chrono::milliseconds(CodeIndex::scanBudgetMs + 1));
    };
    CodeIndex slow(d);
    EXPECT_EQ(int(slow.scan(at("big")).size()), 100);
}

TEST_F(CodeIndexTest, HintsComeFromTheCacheAndAreRefreshedAfterTenMinutes)
{
    makeFolder("app/.git");
    touch("app/src/SessionStore.swift");
    touch("app/src/main.swift");
    CodeIndex index(dependencies());
    const QString document = at("app/src/main.swift");

    EXPECT_TRUE(index.hints(document).isEmpty());
    EXPECT_TRUE(index.hints(document).isEmpty());
    index.waitForScans();
    EXPECT_EQ(index.scansStarted(), 1);
    EXPECT_EQ(index.hints(document), (QStringList { QStringLiteral("SessionStore") }));
    EXPECT_EQ(index.scansStarted(), 1);

    touch("app/src/TokenVault.swift");
    clock.advance(std::chrono::milliseconds(CodeIndex::freshForMs + 1));
    // The stale list is served while the new scan runs.
    EXPECT_EQ(index.hints(document), (QStringList { QStringLiteral("SessionStore") }));
    index.waitForScans();
    EXPECT_EQ(index.scansStarted(), 2);
    EXPECT_EQ(index.hints(document).size(), 2);
    EXPECT_TRUE(index.hints(std::nullopt).isEmpty());
}

} // namespace
} // namespace lumavert
