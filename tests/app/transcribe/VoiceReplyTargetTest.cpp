#include "app/dictation/PreviousApp.h"
#include "app/transcribe/UserLanguages.h"
#include "app/transcribe/VoiceReply.h"
#include "app/writing/WritingToolsModel.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumavert::test {
namespace {

using App = Workspace::RunningApplication;

Workspace::ClientWindow window(qint32 pid, quint64 id)
{
    Workspace::ClientWindow client;
    client.processIdentifier = pid;
    client.window = id;
    return client;
}

TEST(VoiceReplyTargetTest, TheChatTheNotesCameFromNeverTheFileManager)
{
    auto workspace = std::make_shared<FakeWorkspace>();
    const App chat { 300, QStringLiteral("org.telegram.desktop"), QStringLiteral("Telegram") };
    const App files { 301, QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files") };
    workspace->add(chat);
    workspace->add(files);
    workspace->clients = std::vector<Workspace::ClientWindow> { window(300, 0x100),
        window(301, 0x200), window(300, 0x300) };
    PreviousApp previous(workspace, 1);
    EXPECT_FALSE(VoiceReplyTarget::from(previous, *workspace).has_value()) << "none yet";

    workspace->setFrontmost(chat.processIdentifier);
    previous.startWatching();
    workspace->setFrontmost(files.processIdentifier);
    previous.refresh();
    const auto target = VoiceReplyTarget::from(previous, *workspace);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->app, chat) << "the note was opened from the file manager";
    EXPECT_EQ(target->window, 0x300u) << "its top-most window";

    workspace->clients.reset();
    EXPECT_EQ(VoiceReplyTarget::from(previous, *workspace)->window, 0u);
}

// A target kept when files were opened is given back once under its key; only the newest few
// are kept, so batches that never ask for theirs leave nothing growing.
TEST(VoiceReplyTargetTest, AKeptTargetIsTakenOnceByItsKeyAndOnlyTheNewestAreKept)
{
    VoiceReplyTargets targets;
    const auto target = [](qint32 pid) {
        return VoiceReplyTarget { App { pid, QStringLiteral("app.%1").arg(pid), QString() },
            quint64(pid) };
    };
    const QString first = targets.keep(target(1));
    const QString second = targets.keep(target(2));
    EXPECT_NE(first, second);
    EXPECT_EQ(targets.take(second), target(2));
    EXPECT_FALSE(targets.take(second).has_value()) << "taken once";
    EXPECT_FALSE(targets.take(QString()).has_value());
    EXPECT_FALSE(targets.take(QStringLiteral("unknown")).has_value());

    QStringList keys;
    for (qint32 pid = 10; pid < 10 + qint32(VoiceReplyTargets::kept); ++pid)
        keys << targets.keep(target(pid));
    EXPECT_FALSE(targets.take(first).has_value()) << "the oldest made room";
    EXPECT_EQ(targets.take(keys.front()), target(10));
    EXPECT_EQ(targets.take(keys.back()), target(10 + qint32(VoiceReplyTargets::kept) - 1));
}

TEST(UserLanguagesTest, RememberedLanguagesComeFirstAndAtMostFour)
{
    freshDefaults();
    const auto languages = UserLanguages::system();
    for (const char* tag : { "de-DE", "fr-FR", "es-ES", "it-IT", "fr-FR", "ja-JP" })
        languages->remember(QString::fromLatin1(tag));
    const QStringList expected { QStringLiteral("ja-JP"), QStringLiteral("fr-FR"),
        QStringLiteral("it-IT"), QStringLiteral("es-ES") };
    EXPECT_EQ(languages->recent(), expected);
    EXPECT_EQ(
        UserDefaults::standard()->stringArray(WritingToolsModel::recentLanguagesKey), expected)
        << "the writing tools' own list";
    const QStringList suggested = languages->suggested();
    EXPECT_TRUE(suggested.contains(QStringLiteral("ja-JP")));
    EXPECT_EQ(suggested.count(QStringLiteral("en-US")), 1);
    EXPECT_FALSE(suggested.contains(QStringLiteral("fa-IR"))) << "a language nobody here chose";
}

} // namespace
} // namespace lumavert::test
