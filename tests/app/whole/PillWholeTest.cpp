#include "platform/linux/AtspiAccessibilityReader.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

// Last: Xlib defines macros that Qt and GoogleTest must not see.
#include "tests/app/pill/desktop/X11Probe.h"

#include <X11/Xutil.h>

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;

// The overlay windows of one process, wherever the window manager reparented them.
std::vector<unsigned long> overlayWindows(X11Probe& x, qint64 pid)
{
    std::vector<unsigned long> found;
    const Atom role = XInternAtom(x.display(), "WM_WINDOW_ROLE", False);
    std::function<void(Window)> walk = [&](Window window) {
        const auto pids = x.list(window, "_NET_WM_PID", XA_CARDINAL);
        if (!pids.empty() && qint64(pids.front()) == pid) {
            XTextProperty text {};
            if (XGetTextProperty(x.display(), window, &text, role) && text.value) {
                if (QByteArray(reinterpret_cast<const char*>(text.value), int(text.nitems))
                    == "ai.lumavert.overlay")
                    found.push_back(window);
                XFree(text.value);
            }
        }
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x.display(), window, &root, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i)
            walk(children[i]);
        if (children)
            XFree(children);
    };
    walk(x.root());
    return found;
}

// The pill's window while it is on screen; 0 while none is mapped.
unsigned long mappedPill(X11Probe& x, qint64 pid)
{
    for (unsigned long window : overlayWindows(x, pid))
        if (x.isViewable(window))
            return window;
    return 0;
}

// The pill's window as the screen shows it.
QImage drawnPill(X11Probe& x, unsigned long window)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(x.display(), window, &attributes))
        return {};
    const QPoint at = x.position(window);
    XImage* image = XGetImage(x.display(), x.root(), at.x(), at.y(), unsigned(attributes.width),
        unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage copy(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int row = 0; row < attributes.height; ++row)
        for (int column = 0; column < attributes.width; ++column)
            copy.setPixel(column, row, QRgb(XGetPixel(image, column, row)) | 0xFF000000u);
    XDestroyImage(image);
    return copy;
}

// How much colour the pill's inside shows: its waveform's bars, which grow with the level. The
// rim, whose colours turn all the time, is left out.
int ink(X11Probe& x, unsigned long window)
{
    QRect drawn;
    for (const QRect& rect : x.inputRegion(window))
        drawn |= rect;
    const QImage image = drawnPill(x, window);
    const QRect inside = drawn.adjusted(10, 7, -10, -7) & image.rect();
    int count = 0;
    for (int row = inside.top(); row <= inside.bottom(); ++row)
        for (int column = inside.left(); column <= inside.right(); ++column) {
            const QColor colour = image.pixelColor(column, row);
            if (colour.hsvSaturation() > 100 && colour.value() > 80)
                ++count;
        }
    return count;
}

// The most colour the pill's inside showed over `frames` looks a tenth of a second apart.
int mostInk(X11Probe& x, unsigned long window, int frames)
{
    int most = 0;
    for (int i = 0; i < frames; ++i) {
        spinUntil([] { return false; }, 100);
        most = std::max(most, ink(x, window));
    }
    return most;
}

struct Named
{
    QString role;
    QString name;
    QRectF frame;
};

// Everything the process shows on the accessibility bus, with its role, name and place.
std::vector<Named> accessibleNames(AtspiAccessibilityReader& reader, qint64 pid)
{
    std::vector<Named> found;
    const auto application = reader.application(qint32(pid), 2s);
    if (!application)
        return found;
    std::function<void(const AccessibilityReader::Element&, int)> walk
        = [&](const AccessibilityReader::Element& element, int depth) {
              if (depth > 14)
                  return;
              found.push_back({ reader.roleName(element, 1s).value_or(QString()),
                  reader.name(element, 1s).value_or(QString()),
                  reader.frame(element, 1s).value_or(QRectF()) });
              for (const auto& child :
                  reader.children(element, 1s).value_or(QList<AccessibilityReader::Element>()))
                  walk(child, depth + 1);
          };
    walk(*application, 0);
    return found;
}

std::optional<Named> findNamed(
    AtspiAccessibilityReader& reader, qint64 pid, const std::function<bool(const Named&)>& match)
{
    std::optional<Named> hit;
    spinUntil(
        [&] {
            for (const Named& named : accessibleNames(reader, pid))
                if (match(named)) {
                    hit = named;
                    return true;
                }
            return false;
        },
        10000);
    return hit;
}

class PillWholeTest : public WholeAppTest
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
            GTEST_SKIP() << "sox is not installed";
        WholeAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(probe.isOpen());
        field = probe.activeWindow();
        ASSERT_NE(field, 0u) << "the window manager names no active window";
    }

    // The key down and up quickly; `times` taps in a row.
    void tap(int times)
    {
        for (int i = 0; i < times; ++i) {
            pressTalkKey();
            spinUntil([] { return false; }, 80);
            releaseTalkKey();
            spinUntil([] { return false; }, 120);
        }
    }

    X11Probe probe;
    unsigned long field = 0;
};

TEST_F(PillWholeTest, HoldingTheTalkKeyShowsThePillUnfocusedWithTheVoicesLevel)
{
    m_home->set(QStringLiteral("showIdleIndicator"), false);
    answerWith(kSpoken, 3);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    EXPECT_EQ(mappedPill(probe, app->pid()), 0u) << "nothing is shown at rest";

    const qsizetype from = app->log().size();
    spinUntil([] { return false; }, 300);
    pressTalkKey();
    unsigned long pill = 0;
    ASSERT_TRUE(spinUntil(
        [&] {
            pill = mappedPill(probe, app->pid());
            return pill != 0 && app->log().indexOf(QStringLiteral("state → recording"), from) >= 0;
        },
        20000))
        << "no pill while listening:\n"
        << app->log().mid(from).toStdString();
    // The words still go where the user was typing.
    EXPECT_EQ(probe.activeWindow(), field);
    EXPECT_NE(probe.inputFocus(), pill);

    // A quiet room, not a dead microphone: faint noise, whose level shows as none. Once it has
    // come in, the pill holds still.
    const QString room = m_home->root() + QStringLiteral("/room.wav");
    ASSERT_TRUE(runProgram(QStringLiteral("sox"),
        { QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
            QStringLiteral("1"), room, QStringLiteral("synth"), QStringLiteral("12"),
            QStringLiteral("whitenoise"), QStringLiteral("vol"), QStringLiteral("0.002") }));
    QProcess quiet;
    quiet.start(
        QStringLiteral("paplay"), { QStringLiteral("-d"), QStringLiteral("lumavert_null"), room });
    ASSERT_TRUE(quiet.waitForStarted());
    spinUntil([] { return false; }, 1500);
    const int silent = mostInk(probe, pill, 8);
    QProcess speech;
    speech.start(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech });
    ASSERT_TRUE(speech.waitForStarted());
    spinUntil([] { return false; }, 400);
    const int speaking = mostInk(probe, pill, 15);
    ASSERT_TRUE(spinUntil([&] { return speech.state() == QProcess::NotRunning; }, 20000));
    EXPECT_GT(speaking, silent * 2 + 40) << "the pill's level does not follow the voice (silent "
                                         << silent << ", speaking " << speaking << ")";
    quiet.kill();
    quiet.waitForFinished();
    spinUntil([] { return false; }, 400);
    releaseTalkKey();

    const auto end = waitForEnd(*app, from);
    ASSERT_EQ(end, QStringLiteral("done(inserted)")) << app->log().toStdString();
    EXPECT_EQ(fieldText(), kSpoken);
    EXPECT_EQ(probe.activeWindow(), field);
    EXPECT_TRUE(spinUntil([&] { return mappedPill(probe, app->pid()) == 0; }, 15000))
        << "the pill stays on screen at rest";
    EXPECT_TRUE(app->quit());
}

TEST_F(PillWholeTest, AShortTapShowsItsHintAndTheLockedPillStopsByItsButton)
{
    answerWith(kSpoken, 3);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AtspiAccessibilityReader reader;
    ASSERT_TRUE(reader.isConnected());
    // The resting bar is on by default.
    EXPECT_TRUE(spinUntil([&] { return mappedPill(probe, app->pid()) != 0; }, 10000));

    spinUntil([] { return false; }, 300);
    tap(1);
    const auto hint = findNamed(reader, app->pid(),
        [](const Named& named) { return named.name.startsWith(QStringLiteral("Hold to talk")); });
    EXPECT_TRUE(hint) << "the short tap's hint is not shown";
    EXPECT_NE(mappedPill(probe, app->pid()), 0u);
    EXPECT_EQ(probe.activeWindow(), field);

    // Two taps lock the recording on.
    spinUntil([] { return false; }, 3500);
    const qsizetype from = app->log().size();
    pressTalkKey();
    spinUntil([] { return false; }, 80);
    releaseTalkKey();
    spinUntil([] { return false; }, 120);
    pressTalkKey();
    spinUntil([] { return false; }, 80);
    releaseTalkKey();
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording(locked: true)"), 20000, from))
        << app->log().mid(from).toStdString();
    const auto locked = findNamed(reader, app->pid(),
        [](const Named& named) { return named.name == QStringLiteral("Listening — hands-free"); });
    EXPECT_TRUE(locked);
    const auto stop = findNamed(reader, app->pid(), [](const Named& named) {
        return named.name == QStringLiteral("Stop dictation and insert text")
            && !named.frame.isEmpty();
    });
    ASSERT_TRUE(stop) << "the locked pill has no stop button";
    EXPECT_EQ(probe.activeWindow(), field);

    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    const QPoint centre = stop->frame.center().toPoint();
    ASSERT_TRUE(runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
            QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1") }));
    const auto end = waitForEnd(*app, from);
    ASSERT_EQ(end, QStringLiteral("done(inserted)")) << app->log().mid(from).toStdString();
    EXPECT_EQ(fieldText(), kSpoken);
    EXPECT_EQ(probe.activeWindow(), field) << "the click on the pill took the focus";
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
