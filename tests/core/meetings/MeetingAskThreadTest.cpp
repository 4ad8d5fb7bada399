#include "core/meetings/MeetingAskThread.h"
#include "core/meetings/MeetingStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

using namespace lumavert;

namespace {

MeetingAskThread::Exchange exchange(int n)
{
    return { QUuid::createUuid(), QStringLiteral("Q%1").arg(n), QStringLiteral("A%1 [0:05]").arg(n),
        QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::UTC).addSecs(n) };
}

} // namespace

TEST(MeetingAskThread, LivesInAsksJsonOnlyWhileItHasExchanges)
{
    QTemporaryDir dir;
    const MeetingStore store(dir.path() + "/meetings");
    const QUuid id = QUuid::createUuid();
    const QString path = store.fileURL(id, "asks.json");

    MeetingAskThread {}.save(id, store); // nothing there: nothing happens
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(id)));

    MeetingAskThread thread { { exchange(1), exchange(2) } };
    thread.save(id, store); // makes the folder
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(MeetingAskThread::load(id, store), thread);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(
        "{\"exchanges\":[{\"answer\":\"A1 [0:05]\",\"at\":\"2025-03-01T14:05:10Z\""))
        << bytes.constData();
    file.close();

    MeetingAskThread {}.save(id, store);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(MeetingAskThread::load(id, store).isEmpty());
}

TEST(MeetingAskThread, AFullDiskKeepsTheSavedThread)
{
    QTemporaryDir dir;
    const MeetingStore store(dir.path());
    const QUuid id = QUuid::createUuid();
    const MeetingAskThread first { { exchange(1) } };
    first.save(id, store);
    ASSERT_EQ(MeetingAskThread::load(id, store), first);

    rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = previous;
    full.rlim_cur = 0; // any write that grows a file fails as on a full disk
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    MeetingAskThread { { exchange(1), exchange(2) } }.save(id, store);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_EQ(MeetingAskThread::load(id, store), first);
    EXPECT_EQ(QDir(store.folderURL(id)).entryList(QDir::Files | QDir::Hidden),
        QStringList { "asks.json" });
}

TEST(MeetingAskThread, DamagedFilesLoadAsAnEmptyThread)
{
    QTemporaryDir dir;
    const MeetingStore store(dir.path());
    const QUuid id = QUuid::createUuid();
    QDir().mkpath(store.folderURL(id));
    const QString good
        = "{\"id\":\"6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B\",\"question\":\"q\",\"answer\":\"a\","
          "\"at\":\"2025-03-01T14:05:09Z\"}";
    const std::vector<std::pair<QString, bool>> cases = {
        { "{\"exchanges\":[" + good + "]}", true },
        { "{\"exchanges\":[" + QString(good).replace("09Z", "09.250Z") + "]}", false },
        { "{\"exchanges\":[" + QString(good).replace("\"answer\":\"a\",", "") + "]}", false },
        { "{\"exchanges\":[" + QString(good).replace("6F1C", "XXXX") + "]}", false },
        { "{\"exchanges\":{}}", false },
        { "{}", false },
        { "not json", false },
    };
    for (const auto& [content, reads] : cases) {
        QFile file(store.fileURL(id, "asks.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toUtf8());
        file.close();
        EXPECT_EQ(MeetingAskThread::load(id, store).exchanges.size(), reads ? 1u : 0u)
            << content.toStdString();
    }
}

TEST(MeetingAskThread, Recent)
{
    MeetingAskThread two { { exchange(1), exchange(2) } };
    EXPECT_EQ(two.recent(4), two.exchanges);
    MeetingAskThread six;
    for (int i = 0; i < 6; ++i)
        six.exchanges.push_back(exchange(i));
    const auto last = six.recent(4);
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last.front(), six.exchanges[2]);
    EXPECT_EQ(last.back(), six.exchanges[5]);
    EXPECT_TRUE(six.recent(0).empty());
}

TEST(MeetingAsk, Citations)
{
    struct Case
    {
        QString answer;
        QString text;
        std::vector<double> times;
    };
    const std::vector<Case> cases = {
        { "We agreed on Friday [12:34, 1:02:03]. Budget stays open [12:34]. See also [5:75].",
            "We agreed on Friday. Budget stays open. See also [5:75].", { 754, 3723 } },
        { "  No brackets here \n", "No brackets here", {} },
        { "[1:00] and [01:00] once", "and once", { 60 } },
        { "An hour [1:00:00]", "An hour", { 3600 } },
        { "Too long [100:00]", "Too long [100:00]", {} },
        { "Semicolon [0:05; 0:10]", "Semicolon", { 5, 10 } },
        { u"Arabic [0:05 \u060C 0:10]"_qs, "Arabic", { 5, 10 } },
        { "two  [0:07] spaces", "two  spaces", { 7 } },
        { "line\n[0:07]", "line", { 7 } },
        { "bad minutes [1:60:00] stay", "bad minutes [1:60:00] stay", {} },
        { "one bad [0:05, 0:99] spoils the match", "one bad [0:05, 0:99] spoils the match", {} },
    };
    for (const Case& c : cases) {
        const MeetingAsk::Cited cited = MeetingAsk::cited(c.answer);
        EXPECT_EQ(cited.text, c.text) << c.answer.toStdString();
        EXPECT_EQ(cited.times, c.times) << c.answer.toStdString();
    }
}

TEST(MeetingAsk, ParseTimeAndMakeRegex)
{
    const std::vector<std::pair<QString, std::optional<double>>> cases = {
        { "12:34", 754 },
        { "1:02:03", 3723 },
        { "5:75", std::nullopt },
        { "7", std::nullopt },
        { "1:2:3:4", std::nullopt },
        { "a:10", std::nullopt },
        { "::5:10", 310 },
        { "99:59", 5999 },
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(MeetingAsk::parseTime(text), seconds) << text.toStdString();

    EXPECT_TRUE(makeRegex("a+b", IcuRegex::CaseInsensitive)->contains("xAAB"));
    auto broken = makeRegex("(unclosed");
    ASSERT_FALSE(broken);
    EXPECT_FALSE(broken.error().isEmpty());
}
