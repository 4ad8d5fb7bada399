#include "app/meetings/MeetingDetailModel.h"
#include "core/meetings/MeetingStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/support/DesktopSetUp.h"
#include "tests/support/TestSupport.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lumavert {
namespace {

// What another program on the display reads of the clipboard for one target. The event loop
// runs while xclip waits: our process owns the selection and must answer its request.
std::optional<QByteArray> readClipboard(const QString& target)
{
    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&xclip, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    xclip.start(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
            QStringLiteral("-o") });
    if (!xclip.waitForStarted(5000))
        return std::nullopt;
    loop.exec();
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished(1000);
        return std::nullopt;
    }
    if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
        return std::nullopt;
    return xclip.readAllStandardOutput();
}

// Copy Notes of the meeting page on the private display's real clipboard, read back by another
// X client (xclip) for each of the types the item offers.
class CopyNotesDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString missing = test::DesktopSetUp::missing({ "xclip" });
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(dir.isValid());
        test::freshDefaults();
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        actions = std::make_unique<test::FakePageActions>(store);
        board = std::make_shared<QClipboardPasteboard>();
        Pasteboard::install(board);
        // The plain text's date line is in the user's language.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        Pasteboard::install(nullptr);
        QLocale::setDefault(QLocale::system());
    }

    std::unique_ptr<MeetingDetailModel> detail(const Meeting& meeting)
    {
        return std::make_unique<MeetingDetailModel>(meeting,
            MeetingDetailModel::Services { store, actions.get(), &clock, UserDefaults::standard(),
                std::make_shared<FakeFileDialogs>(), nullptr, QStringLiteral("Robin Vale") });
    }

    QTemporaryDir dir;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC) };
    std::shared_ptr<MeetingStore> store;
    std::unique_ptr<test::FakePageActions> actions;
    std::shared_ptr<QClipboardPasteboard> board;
};

// A meeting whose title needs escaping in HTML and whose notes are partly Arabic, with the
// person's own timed note: each target holds its own rendering as UTF-8, none the transcript.
TEST_F(CopyNotesDesktopTest, EachTargetReadsBackItsOwnRenderingWithoutTheTranscript)
{
    // Nine o'clock where the test runs, whatever its time zone.
    Meeting meeting(QUuid::createUuid(), QDateTime(QDate(2026, 3, 2), QTime(9, 0)), true);
    meeting.title = QStringLiteral("Café <plan> & co");
    meeting.duration = 1800;
    meeting.status = Meeting::Status::ready();
    meeting.summary = QStringLiteral("We ship on Friday.");
    meeting.decisions = QStringList { QStringLiteral("الإطلاق يوم الجمعة") };
    meeting.actionItems = QStringList { QStringLiteral("Sam: book a room") };
    meeting.transcript = { { QStringLiteral("You"), QStringLiteral("Friday works for me."), 10.0 },
        { QStringLiteral("Speaker 1"), QStringLiteral("Then it is settled."), 20.0 } };
    ASSERT_TRUE(store->save(meeting).has_value());
    store->saveMyNotes(
        MyNotes { { { QStringLiteral("Ask Ana about the venue"), 75.0 } } }, meeting.id);

    // Someone else holds the clipboard first, with a type of its own: the copy replaces it.
    QProcess other;
    other.start(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            QStringLiteral("text/x-earlier"), QStringLiteral("-i") });
    ASSERT_TRUE(other.waitForStarted(5000));
    other.write("earlier content");
    other.closeWriteChannel();
    ASSERT_TRUE(test::spinUntil(
        [] {
            const auto targets = readClipboard(QStringLiteral("TARGETS"));
            return targets && targets->contains("text/x-earlier");
        },
        10000));

    auto model = detail(meeting);
    model->copyNotes();
    // xclip serves the selection until another client takes it, and then ends.
    EXPECT_TRUE(test::spinUntil([&] { return other.state() == QProcess::NotRunning; }, 10000));
    EXPECT_TRUE(QGuiApplication::clipboard()->ownsClipboard());

    const auto targets = readClipboard(QStringLiteral("TARGETS"));
    ASSERT_TRUE(targets);
    const QList<QByteArray> offered = targets->split('\n');
    for (const char* type : { "text/html", "text/markdown", "text/plain", "UTF8_STRING" })
        EXPECT_TRUE(offered.contains(type)) << type << " in " << targets->toStdString();
    EXPECT_FALSE(offered.contains("text/x-earlier"));

    const QByteArray markdown = "# Café <plan> & co\n"
                                "\n"
                                "March 2, 2026 9:00 AM · 30 min\n"
                                "\n"
                                "## Summary\n"
                                "\n"
                                "We ship on Friday.\n"
                                "\n"
                                "## Decisions\n"
                                "\n"
                                "- الإطلاق يوم الجمعة\n"
                                "\n"
                                "## My notes\n"
                                "\n"
                                "- [01:15] Ask Ana about the venue\n"
                                "\n"
                                "## Next steps\n"
                                "\n"
                                "- [ ] Sam: book a room\n";
    const QByteArray plain = "Café <plan> & co\n"
                             "March 2, 2026 9:00 AM · 30 min\n"
                             "\n"
                             "We ship on Friday.\n"
                             "\n"
                             "My notes\n"
                             "• [01:15] Ask Ana about the venue\n"
                             "\n"
                             "Decisions\n"
                             "• الإطلاق يوم الجمعة\n"
                             "\n"
                             "Next steps\n"
                             "• Sam: book a room";
    const struct
    {
        const char* target;
        QByteArray expected;
    } rows[] = {
        { "text/markdown", markdown },
        { "text/plain", plain },
        { "UTF8_STRING", plain },
    };
    for (const auto& row : rows) {
        const auto read = readClipboard(QString::fromLatin1(row.target));
        ASSERT_TRUE(read) << row.target;
        EXPECT_EQ(
            QString::fromUtf8(*read).toStdString(), QString::fromUtf8(row.expected).toStdString())
            << row.target;
    }

    const auto html = readClipboard(QStringLiteral("text/html"));
    ASSERT_TRUE(html);
    const QString page = QString::fromUtf8(*html);
    for (const char* part : { "Café &lt;plan&gt; &amp; co", "We ship on Friday.",
             "الإطلاق يوم الجمعة", "Ask Ana about the venue", "Sam: book a room" })
        EXPECT_TRUE(page.contains(QString::fromUtf8(part))) << part << " in " << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<plan>")));

    for (const char* target : { "text/html", "text/markdown", "text/plain" }) {
        const auto read = readClipboard(QString::fromLatin1(target));
        ASSERT_TRUE(read) << target;
        EXPECT_FALSE(read->contains("Friday works for me.")) << target;
        EXPECT_FALSE(read->contains("Then it is settled.")) << target;
    }
}

} // namespace
} // namespace lumavert
