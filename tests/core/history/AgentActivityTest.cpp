#include "core/history/AgentActivity.h"
#include "tests/support/FullDisk.h"

#include "base/Text.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace lumavert;

namespace {

AgentActivity fullActivity()
{
    AgentActivity a(AgentActivity::Kind::answerWeb, QStringLiteral("what is the weather"),
        QStringLiteral("Firefox"));
    a.pointed = QStringLiteral("Lisbon");
    a.before = QStringLiteral("before");
    a.after = QStringLiteral("Sunny, 24 °C");
    a.repliedTo = QStringLiteral("Ana");
    a.note = QStringLiteral("note");
    a.sources = QStringList { QStringLiteral("Weather service") };
    a.turns = { { QStringLiteral("tomorrow?"), QStringLiteral("Rain") } };
    return a;
}

void writeRaw(const QString& folder, const QByteArray& bytes)
{
    QFile file(QDir(folder).filePath(AgentActivity::fileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(AgentActivity, RoundTripAndTextLimits)
{
    QTemporaryDir dir;
    AgentActivity::write(fullActivity(), dir.path());
    EXPECT_EQ(AgentActivity::read(dir.path()), fullActivity());

    const QString flag = QStringLiteral("🇵🇹");
    AgentActivity longer(AgentActivity::Kind::edit, QStringLiteral("fix it"));
    longer.before = QString(9000, u'x');
    longer.pointed = QString(2500, u'p');
    longer.after = flag.repeated(8000);
    AgentActivity::write(longer, dir.path());
    const auto back = AgentActivity::read(dir.path());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back->before, QString(8000, u'x'));
    EXPECT_EQ(*back->pointed, QString(2000, u'p'));
    EXPECT_EQ(*back->after, flag.repeated(8000));
    EXPECT_FALSE(back->app.has_value());
    EXPECT_TRUE(back->sources.isEmpty());
}

TEST(AgentActivity, WriteIntoMissingFolderDoesNothing)
{
    QTemporaryDir dir;
    const QString gone = QDir(dir.path()).filePath(QStringLiteral("gone"));
    AgentActivity::write(fullActivity(), gone);
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST(AgentActivity, DamagedFilesReadAsNone)
{
    struct Case
    {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool readable;
    };
    const Case cases[] = {
        { "as written", [](QJsonObject&) {}, true },
        { "null note", [](QJsonObject& o) { o.insert("note", QJsonValue::Null); }, true },
        { "unknown key", [](QJsonObject& o) { o.insert("later", 1); }, true },
        { "no sources", [](QJsonObject& o) { o.remove("sources"); }, false },
        { "no turns", [](QJsonObject& o) { o.remove("turns"); }, false },
        { "no spoken", [](QJsonObject& o) { o.remove("spoken"); }, false },
        { "unknown kind", [](QJsonObject& o) { o.insert("kind", "dance"); }, false },
        { "turn without answer",
            [](QJsonObject& o) {
                o.insert("turns", QJsonArray { QJsonObject { { "question", "q" } } });
            },
            false },
        { "app of wrong type", [](QJsonObject& o) { o.insert("app", 3); }, false },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        QJsonObject o = fullActivity().toJson();
        c.change(o);
        writeRaw(dir.path(), QJsonDocument(o).toJson());
        const auto read = AgentActivity::read(dir.path());
        EXPECT_EQ(read.has_value(), c.readable) << c.name;
        if (read && QLatin1String(c.name) == QLatin1String("null note")) {
            EXPECT_FALSE(read->note.has_value());
        }
    }
}

TEST(AgentActivity, UpdateKeepsOtherFieldsAndNeverReplacesABadFile)
{
    QTemporaryDir dir;
    AgentActivity::write(fullActivity(), dir.path());
    AgentActivity::update(dir.path(), [](AgentActivity& a) {
        a.turns.push_back({ QStringLiteral("and Sunday?"), QStringLiteral("Clear") });
    });
    AgentActivity expected = fullActivity();
    expected.turns.push_back({ QStringLiteral("and Sunday?"), QStringLiteral("Clear") });
    EXPECT_EQ(AgentActivity::read(dir.path()), expected);

    writeRaw(dir.path(), "{ broken");
    bool called = false;
    AgentActivity::update(dir.path(), [&called](AgentActivity&) { called = true; });
    EXPECT_FALSE(called);
    QFile file(QDir(dir.path()).filePath(AgentActivity::fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{ broken"));

    QTemporaryDir empty;
    AgentActivity::update(empty.path(), [](AgentActivity&) {});
    EXPECT_FALSE(QFile::exists(QDir(empty.path()).filePath(AgentActivity::fileName)));
}

TEST(AgentActivity, AnUpdateOnAFullDiskKeepsTheActivityBefore)
{
    QTemporaryDir dir;
    AgentActivity::write(fullActivity(), dir.path());
    {
        test::FullDisk full;
        ASSERT_TRUE(full.isFull());
        AgentActivity::update(dir.path(), [](AgentActivity& a) { a.turns.clear(); });
    }
    EXPECT_EQ(AgentActivity::read(dir.path()), fullActivity());
}

TEST(AgentActivity, Headlines)
{
    using Kind = AgentActivity::Kind;
    AgentActivity edit(Kind::edit, "fix");
    edit.before = QStringLiteral("word ");
    edit.after = QStringLiteral("word");
    AgentActivity editNoAfter = edit;
    editNoAfter.after.reset();
    AgentActivity editChanged = edit;
    editChanged.after = QStringLiteral("words");
    AgentActivity reply(Kind::reply, "reply");
    reply.repliedTo = QStringLiteral("Design team");

    const std::pair<AgentActivity, const char*> table[] = {
        { AgentActivity(Kind::answerScreen, ""), "Answered from your screen" },
        { AgentActivity(Kind::answerWeb, ""), "Answered from the web" },
        { AgentActivity(Kind::answerNotes, ""), "Answered from your notes" },
        { edit, "No change needed" },
        { editNoAfter, "Edited your text" },
        { editChanged, "Edited your text" },
        { AgentActivity(Kind::write, ""), "Wrote for you" },
        { reply, "Replied to Design team" },
        { AgentActivity(Kind::reply, ""), "Wrote a reply" },
        { AgentActivity(Kind::command, ""), "Wrote a terminal command" },
        { AgentActivity(Kind::shownInWindow, ""), "Wrote it in the answer window" },
        { AgentActivity(Kind::failed, ""), "Couldn't do it" },
    };
    for (const auto& [activity, headline] : table)
        EXPECT_EQ(AgentActivity::summary(activity), QLatin1String(headline));
}

TEST(AgentActivity, AgentEntriesByCode)
{
    for (const char* code : { "agent", "agent_answer", "agent_failed" })
        EXPECT_TRUE(AgentActivity::isAgentEntry(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(AgentActivity::isAgentEntry(QStringLiteral("ask")));
    EXPECT_FALSE(AgentActivity::isAgentEntry(std::nullopt));
    EXPECT_FALSE(AgentActivity::isAgentEntry(QStringLiteral("Agent")));
}
