#include "core/history/SessionMeta.h"
#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

const QByteArray kImagePath = QByteArrayLiteral("/tracker.png");

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BadInputWholeTest : public WholeAppTest
{
protected:
    // One more dictation on the running application, into an emptied entry.
    void expectStillDictates(LumavertProcess& app)
    {
        ASSERT_EQ(m_field->ask(QStringLiteral("set  0")), QStringLiteral("ok"));
        ASSERT_TRUE(activate(*m_field));
        answerWith(kSpoken, 2);
        const qsizetype from = app.log().size();
        ASSERT_TRUE(speak(app));
        EXPECT_EQ(waitForEnd(app, from), QStringLiteral("done(inserted)"))
            << app.log().mid(from).toStdString();
        EXPECT_EQ(fieldText(), kSpoken);
    }
};

struct AnswerCase
{
    const char* name;
    // The body of the model's answer; `image` is a URL on the fake server.
    QByteArray (*body)(const QString& image);
    // What the entry then holds; nothing: not checked beyond "typed at most once".
    std::optional<QString> (*typed)(const QString& image);
};

QString markup(const QString& image)
{
    return QStringLiteral("<img src=\"%1\"><b>bold</b> &amp; <a href=\"%1\">link</a>").arg(image);
}

// A sound answer carrying megabytes the client has no use for.
QByteArray hugeAnswer()
{
    QJsonObject answer
        = QJsonDocument::fromJson(interactionAnswer(QStringLiteral("Short."))).object();
    answer.insert(QStringLiteral("padding"), QString(6 * 1024 * 1024, u'x'));
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QString longTranscript()
{
    QString text;
    while (text.size() < 200000)
        text += QStringLiteral("words ");
    return text.left(200000);
}

const AnswerCase kAnswerCases[] = {
    { "garbage",
        [](const QString&) { return QByteArrayLiteral("\x00\xff{{ not json at all \x01"); },
        [](const QString&) { return std::optional<QString>(QString()); } },
    { "truncatedJson",
        [](const QString&) {
            return QByteArrayLiteral("{\"status\":\"completed\",\"steps\":[{\"type\"");
        },
        [](const QString&) { return std::optional<QString>(QString()); } },
    { "hugeBody", [](const QString&) { return hugeAnswer(); },
        [](const QString&) { return std::optional<QString>(); } },
    { "markupWithRemoteImage",
        [](const QString& image) { return interactionAnswer(markup(image)); },
        [](const QString& image) { return std::optional<QString>(markup(image)); } },
    { "transcriptOf200000Characters",
        [](const QString&) { return interactionAnswer(longTranscript()); },
        [](const QString&) { return std::optional<QString>(); } },
};

class ModelAnswerWholeTest : public BadInputWholeTest,
                             public ::testing::WithParamInterface<AnswerCase>
{
};

// Answers no model should give, through the running application: the dictation ends, its
// recording and record stay, nothing is fetched from the markup, and the next one still works.
TEST_P(ModelAnswerWholeTest, TheAppKeepsTheDictationAndKeepsWorking)
{
    const AnswerCase& answer = GetParam();
    const QString image
        = m_server->endpoint().resolved(QUrl(QString::fromLatin1(kImagePath))).toString();
    // Once: a second try of the same dictation gets the server's error, and the next dictation
    // its own answer.
    m_server->enqueue(kInteractions, FakeGeminiServer::Answer::json(200, answer.body(image)));
    auto app = launch();
    const qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    const auto end = waitForEnd(*app, from, 90000);
    ASSERT_TRUE(end) << app->log().mid(from).right(4000).toStdString();
    ASSERT_TRUE(app->isRunning());

    const QStringList folders = m_home->sessionFolders();
    ASSERT_EQ(folders.size(), 1);
    const auto meta = SessionMeta::read(folders.first());
    ASSERT_TRUE(meta) << "the record stays readable";
    EXPECT_GT(QFileInfo(folders.first() + QStringLiteral("/audio.caf")).size(), 8000);
    if (const auto typed = answer.typed(image)) {
        EXPECT_EQ(fieldText(), *typed);
    }
    EXPECT_TRUE(m_server->requests(kImagePath).isEmpty()) << "the markup's image was fetched";

    expectStillDictates(*app);
    EXPECT_TRUE(m_server->requests(kImagePath).isEmpty());
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().right(4000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, ModelAnswerWholeTest, ::testing::ValuesIn(kAnswerCases),
    [](const ::testing::TestParamInfo<AnswerCase>& named) {
        return std::string(named.param.name);
    });

// A history database that is no database: set aside, made again from the session folders.
TEST_F(BadInputWholeTest, ACorruptHistoryIsSetAsideAndRebuiltFromTheSessions)
{
    answerWith(kSpoken, 2);
    auto app = launch();
    qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"));
    ASSERT_TRUE(app->quit());
    app.reset();

    const QByteArray garbage = QByteArray("SQLite format 3") + QByteArray(4096, '\x5a');
    for (const char* suffix : { "-wal", "-shm" })
        QFile::remove(m_home->historyFile() + QString::fromLatin1(suffix));
    ASSERT_TRUE(writeFile(m_home->historyFile(), garbage));

    app = launch();
    ASSERT_TRUE(spinUntil([&] { return m_home->historyRows().size() == 1; }, 20000))
        << app->log().toStdString();
    EXPECT_EQ(m_home->historyRows().first().text, kSpoken);
    const QStringList aside
        = QDir(m_home->dataRoot()).entryList({ QStringLiteral("history.corrupt-*.sqlite") });
    ASSERT_EQ(aside.size(), 1) << QDir(m_home->dataRoot()).entryList().join(u' ').toStdString();
    EXPECT_EQ(readFile(m_home->dataRoot() + u'/' + aside.first()), garbage);

    expectStillDictates(*app);
    // The history takes the new dictation on its own queue, a moment after the text lands.
    EXPECT_TRUE(spinUntil([&] { return m_home->historyRows().size() == 2; }, 10000));
    EXPECT_TRUE(app->quit());
}

// A settings file that is not JSON: kept aside as it was, and the application starts anyway.
TEST_F(BadInputWholeTest, ACorruptSettingsFileIsKeptAsideAndTheAppStarts)
{
    const QByteArray garbage
        = QByteArrayLiteral("{\"hotkeyKey\": \"rightControl\", \x01\x02 broken");
    ASSERT_TRUE(writeFile(m_home->settingsFile(), garbage));
    LumavertProcess app(*m_home);
    ASSERT_TRUE(app.waitForLog(QStringLiteral("unreadable defaults file kept aside"), 30000))
        << app.log().toStdString();
    EXPECT_EQ(readFile(m_home->settingsFile() + QStringLiteral(".corrupt")), garbage);
    // Without its settings this is a first launch: it comes up and waits for the user.
    ASSERT_TRUE(app.waitForLog(QStringLiteral("Lumavert launched"), 30000))
        << app.log().toStdString();
    EXPECT_TRUE(app.isRunning()) << app.log().toStdString();
    EXPECT_TRUE(app.quit());
    EXPECT_TRUE(app.exitedCleanly()) << app.log().toStdString();
}

// A session folder whose record is damaged stays as it is, and dictation goes on beside it.
TEST_F(BadInputWholeTest, ADamagedSessionRecordIsLeftAloneAndDictationGoesOn)
{
    const QString damaged = m_home->recordings() + QStringLiteral("/20260101-120000-0BADC0DE");
    const QByteArray record
        = QByteArrayLiteral("{\"id\": \"0BADC0DE-0000-4000-8000-0000000000\", \"sta");
    const QByteArray audio = readFile(m_speech);
    ASSERT_TRUE(writeFile(damaged + QStringLiteral("/meta.json"), record));
    ASSERT_TRUE(writeFile(damaged + QStringLiteral("/audio.caf"), audio));

    auto app = launch();
    expectStillDictates(*app);
    EXPECT_TRUE(app->quit());
    EXPECT_EQ(readFile(damaged + QStringLiteral("/meta.json")), record);
    EXPECT_EQ(readFile(damaged + QStringLiteral("/audio.caf")), audio);
    EXPECT_EQ(m_home->sessionFolders().size(), 2);
}

// A file that only looks like audio, opened with the application: the pill says it can't be
// read, no record is made of it, the user's file stays as it was, and dictation goes on.
TEST_F(BadInputWholeTest, ACorruptAudioFileIsToldAndDictationGoesOn)
{
    const QString broken = m_home->root() + QStringLiteral("/broken.wav");
    QByteArray bytes = QByteArrayLiteral("RIFF\x10\0\0\0WAVEfmt ");
    for (int i = 0; i < 20000; ++i)
        bytes.append(char((i * 7919) % 251));
    ASSERT_TRUE(writeFile(broken, bytes));

    auto app = launch({ broken });
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    const QString told = QStringLiteral("Lumavert can't read this .wav file.");
    EXPECT_TRUE(spinUntil(
        [&] {
            for (const AccessibleNode& node : tree.walk())
                if (node.name.contains(told))
                    return true;
            return false;
        },
        30000))
        << app->log().toStdString();
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    EXPECT_TRUE(store.loadAll().empty());
    EXPECT_EQ(readFile(broken), bytes);
    expectStillDictates(*app);
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

// Links of the application's scheme as another program or a web page could hand over: each
// second launch hands its link over and ends, and the first keeps working.
TEST_F(BadInputWholeTest, OddAndHostileLinksLeaveTheAppWorking)
{
    auto app = launch();
    const QStringList links {
        QStringLiteral("lumavertmac://settings/../../../../etc/passwd"),
        QStringLiteral("lumavertmac://onboarding/99999999999999999999999999"),
        QStringLiteral("lumavertmac://onboarding/-9223372036854775808"),
        QStringLiteral("lumavertmac://%00%ff%fe/%0a%0d"),
        QStringLiteral("lumavertmac://") + QString(100000, u'A'),
        QStringLiteral("lumavertmac://start-hands-free"),
        QStringLiteral("lumavertmac://stop"),
        QStringLiteral("lumavertmac://history?q=<script>alert(1)</script>#frag"),
        QStringLiteral("lumavertmac:////////"),
        QStringLiteral("lumavertmac:"),
        QStringLiteral("notlumavert://settings"),
        QStringLiteral(
            "lumavertmac://nosuchcommand\nai.lumavert.mac.session: state → done(inserted)"),
        QStringLiteral("lumavertmac://\u202Esettings"),
    };
    const qsizetype from = app->log().size();
    for (const QString& link : links) {
        LumavertProcess second(*m_home, { link });
        ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 30000))
            << link.left(80).toStdString();
        EXPECT_TRUE(second.exitedCleanly())
            << link.left(80).toStdString() << second.log().toStdString();
        ASSERT_TRUE(app->isRunning()) << link.left(80).toStdString() << app->log().toStdString();
    }
    // Hands-free needs the user's yes first: the link alone records nothing.
    EXPECT_EQ(app->log().indexOf(QStringLiteral("state → recording"), from), -1);
    // A link cannot write a line of its own into the log.
    EXPECT_FALSE(app->log().mid(from).contains(
        QStringLiteral("\nai.lumavert.mac.session: state → done(inserted)")))
        << app->log().mid(from).toStdString();

    expectStillDictates(*app);
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
