#include "app/meetings/MeetingNotepad.h"
#include "app/meetings/MeetingNotesPanel.h"
#include "app/meetings/MyNotesDocuments.h"
#include "app/pill/PillWindow.h"
#include "platform/fake/FakeClock.h"
#include "platform/linux/X11WindowMover.h"
#include "platform/linux/X11Workspace.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Last: Xlib defines macros that Qt and GoogleTest must not see.
#include "tests/app/pill/desktop/FocusedEntryTest.h"
// Xlib's name for int hides the meeting record's status.
#undef Status

namespace lumavert {
namespace {

using namespace std::chrono_literals;

using test::settle;
using test::waitFor;

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The call's process, as the controller's watcher would name it.
class CallWindow final : public MeetingNotesPanel::CallApp
{
public:
    std::optional<qint32> pid;
    std::optional<qint32> callPid() const override { return pid; }
};

// A GTK entry focused by openbox, and the notepad opened over it during a recording.
class NotepadFocusTest : public test::FocusedEntryTest
{
protected:
    void SetUp() override
    {
        FocusedEntryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::freshDefaults();

        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        meeting = test::readyMeeting(QStringLiteral("Standup"), clock.now());
        meeting.status = Meeting::Status::recording();
        ASSERT_TRUE(store->save(meeting).has_value());
        documents = std::make_shared<MyNotesDocuments>(store, &clock);
        notepad = std::make_unique<MeetingNotepad>(
            MeetingNotepad::Services { documents, &clock, UserDefaults::standard() });
        MeetingNotepad::State state;
        state.recordingID = meeting.id;
        state.recordingSince = clock.now().addSecs(-42);
        state.lastMeetingID = meeting.id;
        state.shownMeeting = meeting;
        notepad->setState(state);
        call = std::make_shared<CallWindow>();
        panel = std::make_unique<MeetingNotesPanel>(
            *notepad, std::make_shared<X11WindowMover>(), call);
        panel->followFrontmost(std::make_shared<X11Workspace>());
    }

    void TearDown() override
    {
        panel.reset();
        notepad.reset();
    }

    // The window manager's frame of a client: its position and size with the decorations.
    QRect frameOf(unsigned long window)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(probe.display(), window, &attributes);
        const auto extents = probe.list(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        const int left = extents.size() == 4 ? int(extents[0]) : 0;
        const int right = extents.size() == 4 ? int(extents[1]) : 0;
        const int top = extents.size() == 4 ? int(extents[2]) : 0;
        const int bottom = extents.size() == 4 ? int(extents[3]) : 0;
        const QPoint at = probe.position(window);
        return QRect(at.x() - left, at.y() - top, attributes.width + left + right,
            attributes.height + top + bottom);
    }

    void clickAt(const QPoint& point)
    {
        QProcess::execute("xdotool",
            { "mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1" });
    }

    QTemporaryDir dir;
    FakeClock clock;
    std::shared_ptr<MeetingStore> store;
    Meeting meeting;
    std::shared_ptr<MyNotesDocuments> documents;
    std::unique_ptr<MeetingNotepad> notepad;
    std::shared_ptr<CallWindow> call;
    std::unique_ptr<MeetingNotesPanel> panel;
};

TEST_F(NotepadFocusTest, OpensWithoutTheFocusAndTakesItOnlyFromAClickInMyNotes)
{
    settle(500);
    const unsigned long focusBefore = probe.inputFocus();
    panel->show();
    ASSERT_TRUE(panel->window());
    const unsigned long pad = panel->window()->winId();
    ASSERT_TRUE(waitFor([&] { return probe.isViewable(pad); }));
    ASSERT_TRUE(waitFor([&] { return windowOf(qint32(QCoreApplication::applicationPid())); }));
    settle(800);

    EXPECT_EQ(probe.activeWindow(), fieldWindow);
    EXPECT_EQ(probe.inputFocus(), focusBefore);
    for (const char* state : { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR" })
        EXPECT_TRUE(probe.hasState(pad, state)) << state;
    if (probe.supports("_NET_WM_STATE_STICKY")) {
        EXPECT_TRUE(probe.hasState(pad, "_NET_WM_STATE_STICKY"));
    }
    const auto desktop = probe.list(pad, "_NET_WM_DESKTOP", XA_CARDINAL);
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_EQ(desktop.front() & 0xFFFFFFFFul, 0xFFFFFFFFul);
    // At the right edge of the free area, its full height.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((frameOf(pad).topLeft() - MeetingNotesPanel::notepadFrame(free).topLeft())
                  .manhattanLength(),
        2);

    // Typing still lands in the entry.
    QProcess::execute("xdotool", { "type", "--delay", "20", "still" });
    settle(300);
    EXPECT_EQ(field->ask("text"), "still");

    // A click in My notes takes the focus; the typing reaches the notes file.
    notepad->chooseTab(MeetingNotepad::notesTab);
    settle(300);
    QQuickItem* editor = findItem(panel->view(), QStringLiteral("notepadNotesEditor"));
    ASSERT_TRUE(editor);
    const QPointF local(editor->width() / 2, 20);
    const QPoint inside = panel->window()->mapToGlobal(editor->mapToScene(local).toPoint());
    clickAt(inside);
    ASSERT_TRUE(waitFor([&] { return probe.activeWindow() == pad; }))
        << "the click gave the notepad no focus";
    QProcess::execute("xdotool", { "type", "--delay", "20", "landed" });
    ASSERT_TRUE(waitFor([&] { return notepad->notes() == QStringLiteral("landed"); }))
        << notepad->notes().toStdString();
    clock.advance(400ms);
    settle(100);
    QFile file(store->fileURL(meeting.id, QStringLiteral("my-notes.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"landed\""));
    EXPECT_EQ(field->ask("text"), "still");

    // Escape gives the keyboard back to the entry; the notepad stays.
    QProcess::execute("xdotool", { "key", "Escape" });
    ASSERT_TRUE(waitFor([&] { return probe.activeWindow() == fieldWindow; }))
        << "Escape left the focus in the notepad";
    EXPECT_TRUE(probe.isViewable(pad));
    QProcess::execute("xdotool", { "type", "--delay", "20", " back" });
    settle(300);
    EXPECT_EQ(field->ask("text"), "still back");
}

TEST_F(NotepadFocusTest, SplitScreenPutsTheCallWindowBesideTheNotepad)
{
    test::DesktopField callApp(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(callApp.isReady());
    unsigned long callWindow = 0;
    ASSERT_TRUE(waitFor([&] { return (callWindow = windowOf(qint32(callApp.pid()))) != 0; }));
    settle(500);
    call->pid = qint32(callApp.pid());

    panel->show();
    ASSERT_TRUE(
        waitFor([&] { return panel->window() && probe.isViewable(panel->window()->winId()); }));
    settle(300);
    EXPECT_EQ(panel->placeBesideCall(), std::nullopt);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect wanted = MeetingNotesPanel::callFrame(free);
    QRect got;
    const bool placed = waitFor([&] {
        got = frameOf(callWindow);
        return (got.topLeft() - wanted.topLeft()).manhattanLength() <= 2
            && std::abs(got.right() - wanted.right()) <= 2;
    });
    EXPECT_TRUE(placed) << "the call window is at " << got.x() << "," << got.y() << " "
                        << got.width() << "x" << got.height() << ", wanted " << wanted.x() << ","
                        << wanted.y() << " " << wanted.width() << "x" << wanted.height();
    // Beside, not under: the notepad starts right of the call's frame.
    EXPECT_GT(frameOf(panel->window()->winId()).left(), got.right());

    // Without a known call the notepad only moves itself and says why.
    call->pid.reset();
    EXPECT_EQ(panel->placeBesideCall(), MeetingNotesPanel::noCallSentence);
}

// The notepad covered the call window that stood at the right edge: it opens at the edge the
// call leaves free, and the call stays in full view.
TEST_F(NotepadFocusTest, TheNotepadOpensBesideTheCallWindowNotOverIt)
{
    test::DesktopField callApp(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(callApp.isReady());
    unsigned long callWindow = 0;
    ASSERT_TRUE(waitFor([&] { return (callWindow = windowOf(qint32(callApp.pid()))) != 0; }));
    settle(500);
    call->pid = qint32(callApp.pid());
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect rightHalf(
        free.center().x(), free.top(), free.right() - free.center().x(), free.height() - 40);
    X11WindowMover mover;
    ASSERT_EQ(mover.place(*call->pid, rightHalf), WindowMover::Outcome::moved);
    QRect callFrame;
    ASSERT_TRUE(waitFor([&] {
        callFrame = frameOf(callWindow);
        return callFrame.left() >= rightHalf.left() - 2 && callFrame.width() > 100;
    })) << "the call window never moved to the right half";

    panel->show();
    ASSERT_TRUE(
        waitFor([&] { return panel->window() && probe.isViewable(panel->window()->winId()); }));
    settle(500);
    const QRect pad = frameOf(panel->window()->winId());
    EXPECT_FALSE(pad.intersects(frameOf(callWindow)))
        << "the notepad at " << pad.x() << ".." << pad.right() << ", the call at " << callFrame.x()
        << ".." << callFrame.right();
    EXPECT_EQ(pad.left(), free.left()) << "at the free edge";
    if (const QByteArray folder = qgetenv("LUMAVERT_SCREENSHOT_DIR"); !folder.isEmpty())
        QProcess::execute(QStringLiteral("import"),
            { QStringLiteral("-window"), QStringLiteral("root"),
                QString::fromLocal8Bit(folder) + QStringLiteral("/notepad-beside-call.png") });
}

} // namespace
} // namespace lumavert
