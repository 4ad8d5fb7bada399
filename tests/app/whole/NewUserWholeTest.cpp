#include "core/foundation/KeychainStore.h"
#include "platform/linux/AtspiBus.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <functional>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

using Element = Accessibility::Element;
using namespace std::chrono_literals;

constexpr Accessibility::Timeout kCall = 3000ms;

// The application's windows as a screen reader reads them over AT-SPI, and pressed as it
// presses them.
class AccessibleApp
{
public:
    explicit AccessibleApp(qint64 pid)
        : m_bus(QStringLiteral("newuser"), AtspiBus::addressFromSession())
        , m_pid(pid)
    {
    }

    // The first showing element with one of `roles` and, when given, the name `name`.
    std::optional<Element> find(const QStringList& roles, const QString& name = {})
    {
        const auto app = application();
        if (!app)
            return std::nullopt;
        int budget = 3000;
        std::function<std::optional<Element>(const Element&, int)> walk
            = [&](const Element& node, int depth) -> std::optional<Element> {
            if (--budget < 0 || depth > 40)
                return std::nullopt;
            if (roles.contains(roleName(node)) && (name.isEmpty() || this->name(node) == name)
                && showing(node))
                return node;
            const auto children = m_bus.children(node, kCall);
            for (const Element& child : children.value_or(QList<Element> {}))
                if (const auto found = walk(child, depth + 1))
                    return found;
            return std::nullopt;
        };
        return walk(*app, 0);
    }
    std::optional<Element> waitFor(const QStringList& roles, const QString& name = {})
    {
        std::optional<Element> found;
        spinUntil([&] { return (found = find(roles, name)).has_value(); }, 20000);
        return found;
    }
    // Every showing element as "role 'name'", for a failure's message.
    std::string showingTree()
    {
        const auto app = application();
        if (!app)
            return "no application on the accessibility bus";
        QStringList lines;
        std::function<void(const Element&, int)> walk = [&](const Element& node, int depth) {
            if (lines.size() > 300 || depth > 40)
                return;
            if (showing(node))
                lines << QString(depth, u' ') + roleName(node) + QStringLiteral(" '")
                        + this->name(node) + u'\'';
            for (const Element& child : m_bus.children(node, kCall).value_or(QList<Element> {}))
                walk(child, depth + 1);
        };
        walk(*app, 0);
        return lines.join(u'\n').toStdString();
    }
    // Clicks the showing button named `name`, where the screen shows it, once it is enabled.
    bool click(const QString& name)
    {
        // Once only: the wait asks its question again when it ends.
        bool clicked = false;
        spinUntil(
            [&] {
                if (clicked)
                    return true;
                const auto button = find({ QStringLiteral("push button") }, name);
                const auto states = button ? m_bus.states(*button, kCall) : std::nullopt;
                clicked = states && Atspi::has(*states, kStateEnabled) && click(*button);
                return clicked;
            },
            20000);
        return clicked;
    }
    // A click with the pointer in the middle of the element, as a user's.
    bool click(const Element& element)
    {
        const auto box = m_bus.extents(element, kCall);
        if (!box || box->isEmpty())
            return false;
        const QPoint centre = box->center().toPoint();
        return QProcess::execute(QStringLiteral("xdotool"),
                   { QStringLiteral("mousemove"), QString::number(centre.x()),
                       QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1") })
            == 0;
    }
    // Clicks the step's button and waits for the next step's heading.
    bool next(const QString& button, const QString& heading)
    {
        if (!click(button)) {
            ADD_FAILURE() << "no enabled button " << button.toStdString();
            return false;
        }
        return waitFor({ QStringLiteral("heading") }, heading).has_value();
    }
    QString text(const Element& element)
    {
        const auto reply = m_bus.call(
            element, Atspi::textInterface, QStringLiteral("GetText"), { 0, -1 }, kCall);
        return reply && !reply->isEmpty() ? reply->first().toString() : QString();
    }

private:
    static constexpr int kStateEnabled = 8;

    std::optional<Element> application()
    {
        if (m_application)
            return m_application;
        const auto apps = m_bus.children({ Atspi::registryService, Atspi::rootPath }, kCall);
        for (const Element& app : apps.value_or(QList<Element> {}))
            if (m_bus.processID(app, kCall) == m_pid)
                m_application = app;
        return m_application;
    }
    QString roleName(const Element& element)
    {
        const auto reply = m_bus.call(
            element, Atspi::accessibleInterface, QStringLiteral("GetRoleName"), {}, kCall);
        return reply && !reply->isEmpty() ? reply->first().toString() : QString();
    }
    QString name(const Element& element)
    {
        const auto value
            = m_bus.property(element, Atspi::accessibleInterface, QStringLiteral("Name"), kCall);
        return value ? value->toString() : QString();
    }
    bool showing(const Element& element)
    {
        const auto states = m_bus.states(element, kCall);
        return states && Atspi::has(*states, Atspi::stateShowing);
    }

    AtspiBus m_bus;
    qint64 m_pid;
    std::optional<Element> m_application;
};

QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The visible window of `pid` titled `title`; 0 while there is none.
WId windowOf(qint64 pid, const QString& title)
{
    const QStringList ids = output(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
            QLatin1Char('^') + title + u'$' })
                                .split(u'\n', Qt::SkipEmptyParts);
    return ids.isEmpty() ? 0 : WId(ids.last().toULongLong());
}

// The window's frame on the root window, as xwininfo reports it.
QRect geometryOf(WId window)
{
    const QString info
        = output(QStringLiteral("xwininfo"), { QStringLiteral("-id"), QString::number(window) });
    const auto read = [&](const char* label) {
        const QRegularExpression line(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return line.match(info).captured(1).toInt();
    };
    return { read("Absolute upper-left X"), read("Absolute upper-left Y"), read("Width"),
        read("Height") };
}

// The recording streams of `pid` that deliver audio now; a spare stream kept ready (corked)
// for the next dictation does not count.
int recordingStreams(qint64 pid)
{
    const QString owner = QStringLiteral("application.process.id = \"%1\"").arg(pid);
    int streams = 0;
    for (const QString& stream : output(
             QStringLiteral("pactl"), { QStringLiteral("list"), QStringLiteral("source-outputs") })
                                     .split(QStringLiteral("Source Output #")))
        if (stream.contains(owner) && stream.contains(QStringLiteral("Corked: no")))
            ++streams;
    return streams;
}

QImage grab(WId window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Pixels of `a` and `b` that differ visibly.
int changedPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return -1;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int delta = std::abs(qRed(left[x]) - qRed(right[x]))
                + std::abs(qGreen(left[x]) - qGreen(right[x]))
                + std::abs(qBlue(left[x]) - qBlue(right[x]));
            if (delta > 24)
                ++changed;
        }
    }
    return changed;
}

QJsonObject settings(const AppHome& home)
{
    QFile file(home.settingsFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A launch with nothing set up yet: no key in the keyring and onboarding never finished.
class NewUserWholeTest : public WholeAppTest
{
protected:
    void SetUp() override
    {
        WholeAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_home->set(QStringLiteral("hasCompletedOnboarding"), false);
        KeychainStore::deleteKey(false);
        ASSERT_FALSE(KeychainStore::apiKey());
    }
};

TEST_F(NewUserWholeTest, FirstRunGoesThroughOnboardingToWordsInAnotherApp)
{
    m_server->enqueue("/v1beta/models", FakeGeminiServer::Answer::json(200, "{}"));
    answerWith(kSpoken, 6);
    // A user's first launch, from the applications menu.
    LumavertProcess app(*m_home);
    ASSERT_TRUE(app.isRunning());
    const QString title = QStringLiteral("Welcome to Lumavert");
    WId window = 0;
    ASSERT_TRUE(spinUntil([&] { return (window = windowOf(app.pid(), title)) != 0; }, 30000))
        << app.log().toStdString();

    // Where a new window belongs: the middle of the screen.
    const QRect root = [] {
        const QString info = output(QStringLiteral("xwininfo"), { QStringLiteral("-root") });
        const auto read = [&](const char* label) {
            return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(\\d+)"))
                .match(info)
                .captured(1)
                .toInt();
        };
        return QRect(0, 0, read("Width"), read("Height"));
    }();
    ASSERT_TRUE(spinUntil([&] { return geometryOf(window).width() > 0; }));
    const QRect placed = geometryOf(window);
    EXPECT_LE((placed.center() - root.center()).manhattanLength(), 60)
        << "at " << placed.x() << "," << placed.y() << " on " << root.width() << "x"
        << root.height();

    AccessibleApp ui(app.pid());
    ASSERT_TRUE(ui.next(QStringLiteral("Get started"), QStringLiteral("Your Gemini key")))
        << ui.showingTree() << app.log().toStdString();

    // The key, typed into its field as a user pastes it, and tested.
    const auto keyField = ui.waitFor({ QStringLiteral("password text"), QStringLiteral("text") });
    ASSERT_TRUE(keyField) << ui.showingTree();
    ASSERT_TRUE(ui.click(*keyField));
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"),
            { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), kCanaryKey }),
        0);
    ASSERT_TRUE(ui.click(QStringLiteral("Save and test"))) << ui.showingTree();
    EXPECT_TRUE(spinUntil([] { return KeychainStore::apiKey() == kCanaryKey; }, 20000))
        << app.log().toStdString();
    EXPECT_EQ(recordingStreams(app.pid()), 0) << "nothing records before the microphone step";
    ASSERT_TRUE(ui.next(QStringLiteral("Continue"), QStringLiteral("Your microphone")))
        << ui.showingTree();

    // The microphone step listens by itself, and only while it is shown.
    EXPECT_TRUE(spinUntil([&] { return recordingStreams(app.pid()) > 0; }, 10000))
        << "the step opens no recording stream";
    // The first capture of a fresh sound server takes a moment to deliver.
    spinUntil([] { return false; }, 2000);
    const QImage silent = grab(window);
    spinUntil([] { return false; }, 300);
    const int noise = changedPixels(silent, grab(window));
    ASSERT_GE(noise, 0);
    QProcess speech;
    speech.start(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech });
    ASSERT_TRUE(speech.waitForStarted());
    int moved = 0;
    while (speech.state() != QProcess::NotRunning) {
        moved = std::max(moved, changedPixels(silent, grab(window)));
        spinUntil([] { return false; }, 100);
    }
    EXPECT_GT(moved, noise + 150) << "the bars stayed flat while the user spoke";
    ASSERT_TRUE(ui.next(QStringLiteral("Continue"), QStringLiteral("Text goes where you type")))
        << ui.showingTree();
    EXPECT_TRUE(spinUntil([&] { return recordingStreams(app.pid()) == 0; }, 10000))
        << "the microphone is still read after its step";
    ASSERT_TRUE(ui.next(QStringLiteral("Continue"), QStringLiteral("Hold the talk key")))
        << ui.showingTree();
    ASSERT_TRUE(ui.next(QStringLiteral("Continue"), QStringLiteral("Try it"))) << ui.showingTree();

    // The try-it field: the first dictation lands in the window's own field.
    const auto tryField = ui.waitFor({ QStringLiteral("text"), QStringLiteral("entry") });
    ASSERT_TRUE(tryField) << ui.showingTree();
    ASSERT_TRUE(app.waitUntilReady()) << "the kept key starts the talk key";
    ASSERT_TRUE(ui.click(*tryField));
    qsizetype from = app.log().size();
    ASSERT_TRUE(speak(app));
    EXPECT_EQ(waitForEnd(app, from), QStringLiteral("done(inserted)")) << app.log().toStdString();
    EXPECT_TRUE(spinUntil([&] { return ui.text(*tryField) == kSpoken; }))
        << ui.text(*tryField).toStdString();
    ASSERT_TRUE(ui.next(QStringLiteral("Finish"), QStringLiteral("You're ready")))
        << ui.showingTree();
    ASSERT_TRUE(ui.click(QStringLiteral("Start dictating"))) << ui.showingTree();
    EXPECT_TRUE(spinUntil([&] { return windowOf(app.pid(), title) == 0; }));
    EXPECT_TRUE(settings(*m_home).value("hasCompletedOnboarding").toBool());
    EXPECT_TRUE(spinUntil([&] {
        return settings(*m_home).value("featureChecklistDone").toArray().contains("dictate");
    })) << "a landed dictation ticks Dictate anywhere";

    // And then where the user writes: another application's entry.
    ASSERT_TRUE(activate(*m_field));
    from = app.log().size();
    ASSERT_TRUE(speak(app));
    EXPECT_EQ(waitForEnd(app, from), QStringLiteral("done(inserted)")) << app.log().toStdString();
    EXPECT_EQ(fieldText(), kSpoken);

    EXPECT_TRUE(app.quit());
    EXPECT_TRUE(app.exitedCleanly()) << app.log().toStdString();
}

} // namespace
} // namespace lumavert::test
