#include "app/context/PointerText.h"
#include "app/writing/WritingToolsController.h"
#include "app/writing/WritingToolsPanelModel.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/AtspiTextSelection.h"
#include "platform/linux/X11Workspace.h"
#include "tests/app/writing/desktop/DesktopWritingTools.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QPoint>
#include <QProcess>
#include <QWindow>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Answer = test::FakeGeminiServer::Answer;

const QByteArray generatePath = "/v1beta/models/gemini-3.5-flash-lite:generateContent";
// The wave is one code point and two UTF-16 units: the second paragraph starts at unit 26.
const QString firstParagraph = QStringLiteral("First 👋 paragraph here.");
const QString secondParagraph = QStringLiteral("Second one has a speling mistake.");

// A GTK window of another process with a text view and a label, driven line by line.
class TextViewWindow
{
public:
    TextViewWindow()
        : m_helper(
            QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/app/writing/desktop/gtk_text_view.py"), {})
    {
    }

    bool isReady() const { return m_helper.isReady(); }
    qint64 pid() const { return m_helper.pid(); }
    bool focus() { return m_helper.focus(); }
    QString ask(const QString& command) { return m_helper.ask(command); }
    bool setText(const QString& text)
    {
        const QByteArray json = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        // The array's brackets off: the helper reads one JSON string.
        return ask(QStringLiteral("set ") + QString::fromUtf8(json.mid(1, json.size() - 2)))
            == QLatin1String("ok");
    }
    QString text()
    {
        const auto array = QJsonDocument::fromJson(ask(QStringLiteral("text")).toUtf8()).array();
        return array.isEmpty() ? QString() : array.first().toString();
    }
    // A point on the word's first character, or on the label's text, in screen pixels.
    std::optional<QPoint> point(const QString& command)
    {
        const QStringList parts = ask(command).split(QLatin1Char(' '));
        if (parts.size() != 2)
            return std::nullopt;
        return QPoint(parts[0].toInt(), parts[1].toInt());
    }

private:
    test::DesktopField m_helper;
};

bool movePointer(QPoint point)
{
    return QProcess::execute(QStringLiteral("xdotool"),
               { QStringLiteral("mousemove"), QString::number(point.x()),
                   QString::number(point.y()) })
        == 0;
}

class WritingToolsPointerDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::hasDesktopSession())
            GTEST_SKIP() << "needs the desktop session";
        ASSERT_TRUE(windowManager.isReady());
        ASSERT_TRUE(window.isReady());
        ASSERT_TRUE(window.setText(firstParagraph + QStringLiteral("\n\n") + secondParagraph));
        ASSERT_TRUE(window.focus());
        pointer = std::make_unique<PointerText>(PointerText::Dependencies {
            accessibility, reader, selection, workspace, nullptr, 0, {}, [](auto&&...) {} });
    }

    // Points at the spot the window names (`command`) and reads there until `done` holds:
    // the window manager may still be placing the window, and its tree coming onto the bus.
    std::optional<PointerTarget> targetAt(const QString& command,
        const std::function<bool(const std::optional<PointerTarget>&)>& done)
    {
        std::optional<PointerTarget> target;
        test::spinUntil(
            [&] {
                spot = window.point(command);
                if (!spot || !movePointer(*spot))
                    return false;
                target = QCoro::waitFor(pointer->current(2));
                return done(target);
            },
            15000);
        return target;
    }

    std::optional<QPoint> spot;
    test::WindowManager windowManager;
    TextViewWindow window;
    std::shared_ptr<AtspiAccessibility> accessibility = std::make_shared<AtspiAccessibility>();
    std::shared_ptr<AtspiAccessibilityReader> reader = std::make_shared<AtspiAccessibilityReader>();
    std::shared_ptr<X11Workspace> workspace = std::make_shared<X11Workspace>();
    std::shared_ptr<AtspiTextSelection> selection = std::make_shared<AtspiTextSelection>(workspace);
    std::unique_ptr<PointerText> pointer;
};

TEST_F(WritingToolsPointerDesktopTest, theParagraphUnderThePointerIsReplacedInPlace)
{
    const QString word = QStringLiteral("word speling");
    const auto target = targetAt(word, [](const auto& found) { return found.has_value(); });
    ASSERT_TRUE(target);
    EXPECT_EQ(target->text, secondParagraph);
    EXPECT_EQ(target->range, (Accessibility::Range { 26, int(secondParagraph.size()) }));
    EXPECT_EQ(target->pid, qint32(window.pid()));
    ASSERT_TRUE(target->anchor);
    EXPECT_TRUE(target->anchor->contains(QPointF(*spot)));

    {
        // One of our own windows over the text hides it, as the pill or the panel would.
        QWindow cover;
        cover.setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        cover.setGeometry(spot->x() - 30, spot->y() - 30, 60, 60);
        cover.show();
        EXPECT_FALSE(targetAt(word, [](const auto& found) { return !found; }));
    }
    ASSERT_TRUE(targetAt(word, [](const auto& found) { return found.has_value(); }));

    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    test::FakeGeminiServer server;
    server.enqueue(generatePath,
        Answer::json(
            200, test::generateAnswer(QStringLiteral("Second one has a spelling mistake."))));
    std::vector<QString> notices;
    auto services
        = test::desktopWritingTools(accessibility, workspace, selection, server.endpoint());
    ASSERT_TRUE(services);
    services->pointer = [this](double budget) { return pointer->current(budget); };
    WritingToolsController controller(*services);
    QObject::connect(&controller, &WritingToolsController::noticeRequested,
        [&](const QString& notice) { notices.push_back(notice); });

    controller.toggle();
    ASSERT_TRUE(test::spinUntil([&] { return controller.isVisible(); }));
    WritingToolsModel* model = controller.model();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->workingText(), secondParagraph);
    EXPECT_TRUE(model->selection().fromPointer);
    EXPECT_TRUE(model->selection().editable);

    model->choose(WritingTool::checkGrammar);
    ASSERT_TRUE(test::spinUntil([&] { return model->phaseName() == QLatin1String("result"); }))
        << model->failureMessage().toStdString();
    ASSERT_EQ(server.requests(generatePath).size(), 1);
    EXPECT_TRUE(server.requests(generatePath)[0].body.contains("speling"));
    EXPECT_FALSE(server.requests(generatePath)[0].body.contains("paragraph here"));

    controller.panelModel()->replaceResult();
    const QString expected
        = firstParagraph + QStringLiteral("\n\nSecond one has a spelling mistake.");
    EXPECT_TRUE(test::spinUntil([&] { return window.text() == expected; }, 10000))
        << window.text().toStdString();
    EXPECT_TRUE(notices.empty()) << (notices.empty() ? "" : notices.front().toStdString());
}

TEST_F(WritingToolsPointerDesktopTest, aLabelGivesItsTextWithNoRange)
{
    const auto target
        = targetAt(QStringLiteral("label"), [](const auto& found) { return found.has_value(); });
    ASSERT_TRUE(target);
    EXPECT_EQ(target->text, QStringLiteral("Due on Friday"));
    EXPECT_FALSE(target->range);
}

} // namespace
} // namespace lumavert
