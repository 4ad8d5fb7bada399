#include "tests/app/wayland/WaylandWhole.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// Linux's code of the right Control key, as a keyboard sends it to the compositor.
constexpr int rightControl = 97;

// Keys through KWin's fake input: the compositor sees them as a keyboard's, so its global
// shortcuts, and through them the portal's, fire.
class KWinKeys
{
public:
    KWinKeys()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(LUMAVERT_KWIN_FAKE_KEY), QStringList {});
        m_ready = m_process.waitForStarted() && answer() == "ready";
    }
    ~KWinKeys()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    bool isReady() const { return m_ready; }
    bool set(int code, bool down)
    {
        m_process.write(QByteArray(down ? "press " : "release ") + QByteArray::number(code) + '\n');
        return answer() == "ok";
    }

private:
    QByteArray answer()
    {
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(100);
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    bool m_ready = false;
};

// The application on the running binary in a headless KDE Plasma session: it runs under
// Xwayland, hears its talk key through the portal's global shortcuts (KWin's fake input holds
// the key) and lands its text through AT-SPI in native Wayland windows, which no X11 path sees.
class KWinWholeTest : public WholeAppTest, public ::testing::WithParamInterface<WaylandTarget>
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LUMAVERT_KWIN_SESSION"))
            GTEST_SKIP() << "needs a headless KWin session (scripts/kwin-session)";
        WholeAppTest::SetUp();
    }

    void startDesktop() override
    {
        m_keys = std::make_unique<KWinKeys>();
        ASSERT_TRUE(m_keys->isReady()) << "KWin offers no fake input";
        m_target = std::make_unique<DesktopField>(GetParam().kind, DesktopField::Display::wayland);
        ASSERT_TRUE(m_target->isReady());
        // KWin activates a new window.
        ASSERT_TRUE(becomesFront(m_target->pid())) << "the target never became the active window";
    }

    void TearDown() override
    {
        if (m_keys)
            m_keys->set(rightControl, false);
        m_target.reset();
        m_keys.reset();
        WholeAppTest::TearDown();
    }

    void setTalkKey(bool down) override { EXPECT_TRUE(m_keys->set(rightControl, down)); }

    std::unique_ptr<KWinKeys> m_keys;
    std::unique_ptr<DesktopField> m_target;
};

const QString kFirst = QStringLiteral("Native windows hear us.");
const QString kSecond = QStringLiteral("Spaced after the first.");

TEST_P(KWinWholeTest, AHeldTalkKeyLandsSpacedDictationsInANativeWaylandWindow)
{
    answerWith(kFirst);
    answerWith(kSecond);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    // The backends a KDE Plasma Wayland session is given.
    for (const char* choice : { "talk key: the portal's global shortcuts",
             "front application: the X server's, else AT-SPI's active window" })
        EXPECT_TRUE(app->log().contains(QLatin1String(choice))) << app->log().toStdString();
    ASSERT_TRUE(app->waitForLog(QStringLiteral("global shortcuts session"), 20000))
        << app->log().toStdString();
    for (int dictation = 0; dictation < 2; ++dictation) {
        SCOPED_TRACE(dictation == 0 ? "first" : "second");
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app, false)) << app->log().toStdString();
        // The pill shows while the key is held, kept above the native window.
        QStringList pills;
        EXPECT_TRUE(spinUntil(
            [&] {
                pills = shownWindowsStates(app->pid(), QStringLiteral("ai.lumavert.overlay"));
                return !pills.isEmpty();
            },
            10000))
            << "no pill window is mapped";
        if (!pills.isEmpty()) {
            EXPECT_TRUE(pills.constFirst().contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
                << pills.constFirst().toStdString();
        }
        releaseTalkKey();
        const auto end = waitForEnd(*app, from);
        ASSERT_EQ(end, QStringLiteral("done(inserted)")) << app->log().mid(from).toStdString();
        EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    }
    EXPECT_EQ(m_target->ask(QStringLiteral("text")), kFirst + QLatin1Char(' ') + kSecond)
        << app->log().toStdString();
    // Still alive a moment after the last read of its window.
    spinUntil([&] { return !m_target->isRunning(); }, 1000);
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
}

INSTANTIATE_TEST_SUITE_P(Targets, KWinWholeTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk },
        WaylandTarget { "qt6", DesktopField::Kind::qtWidgets }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

} // namespace
} // namespace lumavert::test
