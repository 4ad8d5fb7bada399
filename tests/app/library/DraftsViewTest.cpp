#include "app/library/DraftEditorRegistry.h"
#include "app/library/DraftSpelling.h"
#include "app/library/DraftsModel.h"
#include "app/library/QuickDraftController.h"
#include "app/library/qml/LibraryModule.h"
#include "app/ui/AppearanceMode.h"
#include "base/WritingToolsError.h"
#include "core/history/DraftText.h"
#include "platform/LanguageIdentifier.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "platform/fake/FakeSpellChecker.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/library/MemoryDraftStore.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <map>

namespace lumavert {
namespace {

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    if (item->objectName() == name && item->isVisible())
        found << item;
    for (QQuickItem* child : item->childItems())
        collect(child, name, found);
}

// Visible items of a name, in the visual tree's order.
QList<QQuickItem*> allNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    collect(root, name, found);
    return found;
}

double luminance(QColor c)
{
    const auto channel
        = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Answers every writing request with `answer`, at once or, with `hold`, when released.
class FakeBackend final : public WritingBackend
{
public:
    TextModel::Result answer = QString();
    bool hold = false;
    QStringList sent;
    // Each request's tool and option, as "tool option".
    QStringList tools;

    QCoro::Task<TextModel::Result> run(
        WritingRequest request, std::optional<QString>, TextModel::Call) override
    {
        sent << request.text;
        tools << (request.tool.rawValue() + u' ' + request.option.value_or(QString())).trimmed();
        if (hold) {
            Wait wait { this };
            co_await wait;
        }
        co_return answer;
    }
    QCoro::Task<bool> supportsAllTools() override { co_return true; }
    void release()
    {
        if (auto handle = std::exchange(m_waiting, {}))
            handle.resume();
    }
    bool waiting() const { return bool(m_waiting); }

private:
    struct Wait
    {
        FakeBackend* backend;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { backend->m_waiting = handle; }
        void await_resume() const noexcept { }
    };
    std::coroutine_handle<> m_waiting;
};

// The quick-draft view and the drafts page offscreen, light and dark, with no QML warning;
// with LUMAVERT_SCREENSHOT_DIR set each is saved there for a person to look at.
class DraftsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        // The page's feature intro reads the language of its examples.
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
        model.setEditors(&editors);
    }
    void TearDown() override { sharedStore().setAppearance(AppearanceMode::system); }

    Draft stored(const QString& text, int daysAgo, bool pinned = false)
    {
        Draft d(QUuid::createUuid(), text, clock.now().addDays(-daysAgo - 1),
            clock.now().addDays(-daysAgo));
        d.pinned = pinned;
        store->files[d.id] = d;
        return d;
    }

    static QmlHarness harness(QSize size)
    {
        sharedStore();
        return QmlHarness([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, size);
    }

    QQuickItem* loadPanel(QmlHarness& h)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("draftsModel"), &model);
        h.engine().rootContext()->setContextProperty(QStringLiteral("draftEditors"), &editors);
        h.engine().rootContext()->setContextProperty(QStringLiteral("quickDraft"), &controller);
        return h.load("import QtQuick\nimport Lumavert.Library\n"
                      "QuickDraftView { objectName: 'view'; width: 480; height: 360;"
                      " model: draftsModel; editors: draftEditors; controller: quickDraft }\n");
    }

    static void save(QmlHarness& h, const QString& name, AppearanceMode mode)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.grab().save(QDir(shots).filePath(
            QStringLiteral("drafts-%1-%2.png").arg(name, AppearanceModes::rawValue(mode))));
    }
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
    static void type(QmlHarness& h, const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&h.window(), *c);
    }
    QQuickItem* openField(QmlHarness& h)
    {
        h.settle();
        return h.find("draftEditor");
    }

    FakeClock clock;
    std::shared_ptr<test::MemoryDraftStore> store = std::make_shared<test::MemoryDraftStore>();
    DraftsModel model { store, clock };
    DraftEditorRegistry editors;
    QuickDraftController controller { [this] {
        QuickDraftController::Services s;
        s.model = &model;
        s.editors = &editors;
        s.clock = &clock;
        s.defaults = std::make_shared<InMemoryUserDefaults>();
        s.talkKeyName = QStringLiteral("right Ctrl");
        s.shortcutText = QStringLiteral("Ctrl+Alt+N");
        return s;
    }() };
};

TEST_F(DraftsViewTest, EmptyPanelShowsTheHintAndTakesTheFocus)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(480, 360));
        model.requestFocus();
        ASSERT_TRUE(loadPanel(h));
        QQuickItem* field = openField(h);
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->hasActiveFocus());
        EXPECT_EQ(editors.currentEditor(), field);
        EXPECT_TRUE(h.find("emptyHint")->isVisible());
        EXPECT_EQ(h.find("panelTitle")->property("text").toString(), "New draft");
        EXPECT_FALSE(h.find("wordCount")->isVisible());
        EXPECT_FALSE(h.find("pasteButton")->isEnabled());
        EXPECT_EQ(h.find("pasteButton")->property("text").toString(), "Paste");
        EXPECT_EQ(controller.shortcutKeys(), (QStringList { "Ctrl", "Alt", "N" }));
        save(h, "panel-empty", mode);
        expectNoWarnings();
    }
}

// The panel's edge stands out from another application's window behind it, white or black, in
// either appearance: the panel has no window frame.
TEST_F(DraftsViewTest, ThePanelsEdgeShowsOverAnyWindow)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(AppearanceModes::rawValue(mode).toStdString());
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(480, 360));
        ASSERT_TRUE(loadPanel(h));
        const QImage shot = h.grab();
        for (const QPoint at : { QPoint(0, 180), QPoint(479, 180), QPoint(240, 359) }) {
            const QColor edge = shot.pixelColor(at);
            EXPECT_GE(contrast(edge, Qt::white), 1.5) << at.x() << "," << at.y();
            EXPECT_GE(contrast(edge, Qt::black), 1.5) << at.x() << "," << at.y();
        }
        expectNoWarnings();
    }
}

// Shown in its own window: where a compositor runs, the panel's edge sits inside a clear margin
// that holds its shadow; without one the window is the panel, which keeps its edge. Either way
// the frame kept for the next show is the panel's.
TEST_F(DraftsViewTest, ThePanelsWindowHoldsItsShadowOnlyWhereACompositorRuns)
{
    for (const bool composited : { false, true }) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            SCOPED_TRACE(std::string(composited ? "composited " : "not composited ")
                + AppearanceModes::rawValue(mode).toStdString());
            sharedStore().setAppearance(mode);
            const auto defaults = std::make_shared<InMemoryUserDefaults>();
            QuickDraftController::Services services;
            services.model = &model;
            services.editors = &editors;
            services.clock = &clock;
            services.defaults = defaults;
            services.composited = composited;
            QuickDraftController panel(services);
            panel.show(std::nullopt, false, nullptr);
            QuickDraftWindow* window = panel.window();
            ASSERT_TRUE(window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            const int margin = composited ? QuickDraftWindow::shadowMargin : 0;
            EXPECT_EQ(
                window->size(), QuickDraftPlacement::normalSize + QSize(2 * margin, 2 * margin));
            const QRect kept = QRect(QPoint(), QuickDraftPlacement::normalSize);
            // Moved by the user: kept.
            window->setPosition(window->position() + QPoint(10, 10));
            QCoreApplication::processEvents();
            const QStringList frame
                = defaults->string(QuickDraftController::frameKey).value_or(QString()).split(u' ');
            ASSERT_EQ(frame.size(), 4);
            EXPECT_EQ(QSize(frame[2].toInt(), frame[3].toInt()), kept.size());

            const QImage shot = window->grabWindow();
            const QRect drawn = kept.translated(margin, margin);
            const int midY = drawn.center().y();
            for (const QPoint at : { QPoint(drawn.left(), midY), QPoint(drawn.right(), midY),
                     QPoint(drawn.center().x(), drawn.bottom()) }) {
                const QColor edge = shot.pixelColor(at);
                EXPECT_EQ(edge.alpha(), 255) << at.x() << "," << at.y();
                EXPECT_GE(contrast(edge, Qt::white), 1.5) << at.x() << "," << at.y();
                EXPECT_GE(contrast(edge, Qt::black), 1.5) << at.x() << "," << at.y();
            }
            // Offscreen grabs come opaque: the shadow's layers are read instead of its pixels.
            const QList<QQuickItem*> shadow
                = allNamed(window->contentItem(), QStringLiteral("panelShadow"));
            EXPECT_EQ(shadow.size(), composited ? 4 : 0);
            for (QQuickItem* layer : shadow) {
                const QRect on = layer->mapRectToScene(layer->boundingRect()).toAlignedRect();
                EXPECT_TRUE(QRect(QPoint(), window->size()).contains(on)) << "inside the margin";
                EXPECT_TRUE(on.contains(drawn)) << "around the whole panel";
                EXPECT_GT(on.bottom(), drawn.bottom()) << "below it";
                const QColor colour = layer->property("color").value<QColor>();
                EXPECT_EQ(qGray(colour.rgb()), 0);
                EXPECT_GT(colour.alphaF(), 0);
                EXPECT_LT(colour.alphaF(), 0.2);
            }
            panel.putAway();
            expectNoWarnings();
        }
    }
}

// The panel's recent drafts are a menu made on its first opening, so that the panel's first
// frame does not build a row for every draft; made then, it opens the draft chosen.
TEST_F(DraftsViewTest, TheRecentMenuIsMadeWhenFirstOpenedAndOpensTheChosenDraft)
{
    const Draft older = stored(QStringLiteral("Reply to Sam about Thursday"), 2);
    stored(QStringLiteral("Groceries"), 1);
    DraftsModel filled(store, clock);
    filled.setEditors(&editors);
    filled.requestFocus();
    filled.newDraft();
    auto h = harness(QSize(480, 360));
    h.engine().rootContext()->setContextProperty(QStringLiteral("draftsModel"), &filled);
    h.engine().rootContext()->setContextProperty(QStringLiteral("draftEditors"), &editors);
    h.engine().rootContext()->setContextProperty(QStringLiteral("quickDraft"), &controller);
    ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                       "QuickDraftView { objectName: 'view'; width: 480; height: 360;"
                       " model: draftsModel; editors: draftEditors; controller: quickDraft }\n"));
    h.settle();
    EXPECT_EQ(h.find<QObject>(QStringLiteral("recentMenu")), nullptr);

    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        h.settle();
    };
    QQuickItem* overlay = h.window().contentItem();
    QQuickItem* chosen = nullptr;
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "made" : "opened again");
        click(h.find("recentButton"));
        QObject* menu = h.find<QObject>(QStringLiteral("recentMenu"));
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->property("visible").toBool());
        chosen = nullptr;
        for (int row = 0; row < 3 && !chosen; ++row) {
            QQuickItem* item = h.findIn(overlay, QStringLiteral("recentDraft_%1").arg(row));
            if (item && item->property("text").toString().contains(u"Reply to Sam"))
                chosen = item;
        }
        ASSERT_TRUE(chosen);
        if (opening == 0)
            QMetaObject::invokeMethod(menu, "close");
        h.settle();
    }
    click(chosen);
    EXPECT_EQ(filled.current().id, older.id);
    expectNoWarnings();
}

TEST_F(DraftsViewTest, OneKeystrokeIsOneChangeAndTheFieldIsNotRewritten)
{
    auto h = harness(QSize(480, 360));
    model.requestFocus();
    ASSERT_TRUE(loadPanel(h));
    QQuickItem* field = openField(h);
    ASSERT_TRUE(field);
    type(h, "Hello");
    h.settle();
    QSignalSpy changes(&model, &DraftsModel::currentChanged);
    QTest::keyClick(&h.window(), Qt::Key_Left);
    QTest::keyClick(&h.window(), 'p');
    h.settle();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model.currentText(), "Hellpo");
    EXPECT_EQ(field->property("cursorPosition").toInt(), 5); // the caret stayed where it was
    EXPECT_EQ(h.find("panelTitle")->property("text").toString(), "Hellpo");
    EXPECT_EQ(h.find("wordCount")->property("text").toString(), "· 1 word");
    EXPECT_FALSE(h.find("emptyHint")->isVisible());
    expectNoWarnings();
}

TEST_F(DraftsViewTest, EachDraftKeepsItsOwnUndo)
{
    const Draft a = stored("Alpha", 2);
    const Draft b = stored("Beta", 1);
    auto h = harness(QSize(480, 360));
    model.requestFocus();
    model.select(a.id);
    ASSERT_TRUE(loadPanel(h));
    QQuickItem* field = openField(h);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("cursorPosition").toInt(), 5); // the caret at the end
    type(h, " one");
    h.settle();
    EXPECT_EQ(model.currentText(), "Alpha one");

    model.select(b.id);
    field = openField(h);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("text").toString(), "Beta");
    QTest::keySequence(&h.window(), QKeySequence::Undo);
    h.settle();
    EXPECT_EQ(model.currentText(), "Beta"); // nothing of A is undone here

    model.select(a.id);
    field = openField(h);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("text").toString(), "Alpha one");
    QTest::keySequence(&h.window(), QKeySequence::Undo);
    h.settle();
    EXPECT_NE(model.currentText(), "Alpha one");
    EXPECT_TRUE(model.currentText().startsWith("Alpha"));
    expectNoWarnings();
}

TEST_F(DraftsViewTest, MisspelledWordsAreUnderlinedAsTyped)
{
    auto spelling = std::make_shared<FakeSpellChecker>();
    spelling->addLanguage(QStringLiteral("en_US"), { "hello", "world", "don't" });
    editors.setSpelling(spelling, QStringLiteral("en_US"));
    auto h = harness(QSize(480, 360));
    model.requestFocus();
    ASSERT_TRUE(loadPanel(h));
    QQuickItem* field = openField(h);
    ASSERT_TRUE(field);
    type(h, "hello wrold, don't");
    h.settle();
    auto* document = field->property("textDocument").value<QQuickTextDocument*>();
    ASSERT_TRUE(document);
    QList<std::pair<int, int>> underlined;
    for (const QTextLayout::FormatRange& range :
        document->textDocument()->firstBlock().layout()->formats()) {
        if (range.format.fontUnderline())
            underlined << std::pair(range.start, range.length);
    }
    EXPECT_EQ(underlined, (QList<std::pair<int, int>> { { 6, 5 } }));
    EXPECT_EQ(model.currentText(), "hello wrold, don't"); // marks only, the text is untouched
    expectNoWarnings();
}

// Counts how often the languages are asked for: the first ask is what loads the library.
class CountingSpelling final : public SpellChecker
{
public:
    QStringList availableLanguages() override
    {
        ++asked;
        return { QStringLiteral("en_US") };
    }
    bool isCorrect(const QString& word, const QString&) override { return word != "wrold"; }
    int asked = 0;
};

TEST_F(DraftsViewTest, AnEditorInAHiddenWindowIsCheckedOnlyOnceItsWindowShows)
{
    struct Case
    {
        const char* name;
        bool inWindowFromTheStart; // else it is put into the window after registering
        int registrationsWhileHidden;
    };
    for (const Case& c : { Case { "in a hidden window", true, 1 },
             Case { "registered again on focus while hidden", true, 3 },
             Case { "not yet in a window", false, 1 } }) {
        SCOPED_TRACE(c.name);
        auto spelling = std::make_shared<CountingSpelling>();
        DraftEditorRegistry registry;
        registry.setSpelling(spelling);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit { text: \"hello wrold\" }", QUrl());
        std::unique_ptr<QQuickItem> editor(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(editor);
        QQuickWindow window;
        window.resize(200, 80);
        if (c.inWindowFromTheStart)
            editor->setParentItem(window.contentItem());
        for (int i = 0; i < c.registrationsWhileHidden; ++i)
            registry.registerEditor(editor.get());
        if (!c.inWindowFromTheStart)
            editor->setParentItem(window.contentItem());
        QTextDocument* document
            = editor->property("textDocument").value<QQuickTextDocument*>()->textDocument();
        EXPECT_EQ(spelling->asked, 0);
        EXPECT_EQ(document->findChildren<DraftSpelling*>().size(), 0);

        // After the window's first frame, which the library's opening would hold back.
        window.show();
        EXPECT_EQ(spelling->asked, 0);
        EXPECT_TRUE(test::spinUntil([&] { return spelling->asked > 0; }));
        EXPECT_EQ(spelling->asked, 1);
        EXPECT_EQ(document->findChildren<DraftSpelling*>().size(), 1);
        registry.registerEditor(editor.get());
        EXPECT_EQ(document->findChildren<DraftSpelling*>().size(), 1);
        editor.reset();
    }
}

TEST_F(DraftsViewTest, PolishReplacesWhatWasSentAsOneUndoStep)
{
    auto backend = std::make_shared<FakeBackend>();
    model.setWritingBackend(backend);
    const Draft d = stored("hello wrld. this is fine.", 1);
    auto h = harness(QSize(480, 360));
    model.requestFocus();
    ASSERT_TRUE(loadPanel(h));
    QQuickItem* field = openField(h);
    ASSERT_TRUE(field);

    // A selection: only it is sent and replaced.
    field->setProperty("cursorPosition", 0);
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 0), Q_ARG(int, 11));
    backend->answer = QStringLiteral("Hello world.");
    model.polish(WritingTool::magicFix, std::nullopt);
    h.settle();
    ASSERT_EQ(backend->sent, QStringList { "hello wrld." });
    EXPECT_EQ(model.currentText(), "Hello world. this is fine.");
    EXPECT_EQ(model.status(), DraftsModel::changedText);
    EXPECT_EQ(field->property("cursorPosition").toInt(), 12);
    QTest::keySequence(&h.window(), QKeySequence::Undo);
    h.settle();
    EXPECT_EQ(model.currentText(), "hello wrld. this is fine."); // one step back

    // No selection: the whole text; an answer that only differs in spaces changes nothing.
    field->setProperty("cursorPosition", 3);
    backend->answer = QStringLiteral("  hello wrld.   this is fine. ");
    model.polish(WritingTool::concise, std::nullopt);
    h.settle();
    EXPECT_EQ(backend->sent.last(), "hello wrld. this is fine.");
    EXPECT_EQ(model.status(), DraftsModel::sameText);
    EXPECT_EQ(model.currentText(), "hello wrld. this is fine.");

    // A failure says why.
    backend->answer = tl::unexpected(WritingToolsError(WritingToolsError::Case::noKey));
    model.polish(WritingTool::magicFix, std::nullopt);
    EXPECT_EQ(model.status(), WritingToolsError(WritingToolsError::Case::noKey).message());
    EXPECT_TRUE(model.working().isEmpty());
    QQuickItem* bar = h.find("polishBar");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->property("active").toBool()); // the status keeps the bar up
    save(h, "panel-polish", AppearanceMode::system);
    expectNoWarnings();
    (void)d;
}

// The polish bar's chips, the two tones among them, each run their tool on the draft; on a blank
// draft none can be pressed.
TEST_F(DraftsViewTest, EachPolishChipRunsItsToolAndTone)
{
    auto backend = std::make_shared<FakeBackend>();
    backend->answer = QStringLiteral("Dear Sam, see you Thursday.");
    model.setWritingBackend(backend);
    stored("see u thurs sam", 1);
    auto h = harness(QSize(480, 360));
    model.requestFocus();
    ASSERT_TRUE(loadPanel(h));
    ASSERT_TRUE(openField(h));
    QQuickItem* toggle = h.find("polishToggle");
    ASSERT_TRUE(toggle);
    QTest::mouseClick(&h.window(), Qt::LeftButton, {},
        toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
    ASSERT_TRUE(h.waitForBehaviors());
    const char* const chips[]
        = { "polish_fix", "polish_shorter", "polish_professional", "polish_casual" };
    for (const char* name : chips) {
        QQuickItem* chip = h.find(QString::fromLatin1(name));
        ASSERT_TRUE(chip) << name;
        model.setText(QStringLiteral("see u thurs sam"), model.currentId());
        ASSERT_TRUE(h.waitForBehaviors());
        ASSERT_TRUE(chip->isVisible()) << name;
        ASSERT_TRUE(chip->isEnabled()) << name << " " << model.working().toStdString();
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
        h.settle();
    }
    EXPECT_EQ(backend->tools,
        (QStringList {
            "magic_fix", "concise_text", "change_tone professional", "change_tone informal" }));
    EXPECT_EQ(h.find("polish_professional")->property("text").toString(), "Professional");
    EXPECT_EQ(h.find("polish_casual")->property("text").toString(), "Casual");
    save(h, "panel-tones", AppearanceMode::system);

    model.setText(QStringLiteral("  \n "), model.currentId());
    h.settle();
    for (const char* name : chips)
        EXPECT_FALSE(h.find(QString::fromLatin1(name))->isEnabled()) << name;
    expectNoWarnings();
}

TEST_F(DraftsViewTest, TheInstructionRunsFromReturnOrItsApplyButtonAndThenClears)
{
    auto backend = std::make_shared<FakeBackend>();
    backend->answer = QStringLiteral("Dear Sam, see you Thursday.");
    model.setWritingBackend(backend);
    stored("see u thurs sam", 1);
    auto h = harness(QSize(480, 360));
    model.requestFocus();
    ASSERT_TRUE(loadPanel(h));
    ASSERT_TRUE(openField(h));
    QQuickItem* toggle = h.find("polishToggle");
    ASSERT_TRUE(toggle);
    QTest::mouseClick(&h.window(), Qt::LeftButton, {},
        toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
    ASSERT_TRUE(h.waitForBehaviors());
    QQuickItem* field = h.find("polishInstruction");
    QQuickItem* apply = h.find("polishApply");
    ASSERT_TRUE(field && apply);
    // A mouse area's own "enabled" is what takes or refuses the click.
    const auto applies = [&] { return apply->property("enabled").toBool(); };
    EXPECT_FALSE(applies()) << "nothing said yet";
    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        h.settle();
    };

    field->forceActiveFocus();
    field->setProperty("text", QStringLiteral("   "));
    h.settle();
    EXPECT_FALSE(applies()) << "only spaces";
    field->setProperty("text", QStringLiteral("  make it formal "));
    h.settle();
    ASSERT_TRUE(applies());
    click(apply);
    EXPECT_EQ(backend->tools, QStringList { "instruct make it formal" });
    EXPECT_EQ(field->property("text").toString(), QString());

    model.setText(QStringLiteral("see u thurs sam"), model.currentId());
    h.settle();
    field->forceActiveFocus();
    field->setProperty("text", QStringLiteral("shorter please"));
    QTest::keyClick(&h.window(), Qt::Key_Return);
    h.settle();
    EXPECT_EQ(
        backend->tools, (QStringList { "instruct make it formal", "instruct shorter please" }));
    save(h, "panel-instruction", AppearanceMode::system);
    expectNoWarnings();
}

TEST_F(DraftsViewTest, PolishChecksBeforeItSendsAndDropsALateAnswer)
{
    auto backend = std::make_shared<FakeBackend>();
    const Draft a = stored("First draft text.", 2);
    const Draft b = stored("Second draft text.", 1);
    auto h = harness(QSize(480, 360));
    model.requestFocus();
    ASSERT_TRUE(loadPanel(h));
    ASSERT_TRUE(openField(h));

    model.polish(WritingTool::magicFix, std::nullopt); // no engine
    EXPECT_EQ(model.status(), WritingToolsError(WritingToolsError::Case::unavailable).message());
    model.setWritingBackend(backend);

    model.setText(QString(8001, u'a'), model.currentId());
    h.settle();
    model.polish(WritingTool::magicFix, std::nullopt);
    EXPECT_EQ(model.status(), WritingToolsError(WritingToolsError::Case::tooLong).message());
    model.setText(QStringLiteral("   "), model.currentId());
    h.settle();
    model.polish(WritingTool::magicFix, std::nullopt);
    EXPECT_EQ(model.status(), DraftsModel::blankText);
    EXPECT_TRUE(backend->sent.isEmpty());

    // The text changes under the range while the engine works: nothing is replaced.
    model.setText(QStringLiteral("Second draft text."), model.currentId());
    h.settle();
    backend->hold = true;
    backend->answer = QStringLiteral("Polished.");
    model.polish(WritingTool::magicFix, std::nullopt);
    EXPECT_FALSE(model.working().isEmpty());
    EXPECT_TRUE(openField(h)->property("readOnly").toBool());
    model.polish(WritingTool::concise, std::nullopt); // one at a time
    EXPECT_EQ(backend->sent.size(), 1);
    model.setText(QStringLiteral("Second draft, changed."), model.currentId());
    h.settle();
    backend->release();
    h.settle();
    EXPECT_EQ(model.currentText(), "Second draft, changed.");
    EXPECT_TRUE(model.status().isEmpty());
    EXPECT_FALSE(openField(h)->property("readOnly").toBool());

    // Another draft opened while the engine works: the answer is dropped.
    model.polish(WritingTool::magicFix, std::nullopt);
    ASSERT_TRUE(backend->waiting());
    model.select(a.id);
    backend->release();
    h.settle();
    EXPECT_EQ(model.currentText(), "First draft text.");
    EXPECT_TRUE(model.status().isEmpty()) << model.status().toStdString();
    EXPECT_TRUE(model.working().isEmpty());
    EXPECT_EQ(model.current().id, a.id);
    (void)b;
    expectNoWarnings();
}

TEST_F(DraftsViewTest, LockedWhilePolishingAndEditableAfter)
{
    stored("Steady", 1);
    auto h = harness(QSize(480, 360));
    model.requestFocus();
    ASSERT_TRUE(loadPanel(h));
    QQuickItem* field = openField(h);
    ASSERT_TRUE(field);
    model.setWorking(QStringLiteral("Polishing…"));
    h.settle();
    type(h, "x");
    h.settle();
    EXPECT_EQ(model.currentText(), "Steady");
    EXPECT_EQ(editors.activeDraftEditor(), nullptr);
    model.setWorking(QString());
    h.settle();
    type(h, "!");
    h.settle();
    EXPECT_EQ(model.currentText(), "Steady!");
    expectNoWarnings();
}

TEST_F(DraftsViewTest, PageShowsCardsOrTheEmptyState)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        {
            auto h = harness(QSize(900, 640));
            h.engine().rootContext()->setContextProperty(QStringLiteral("draftsModel"), &model);
            h.engine().rootContext()->setContextProperty(QStringLiteral("quickDraft"), &controller);
            ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                               "DraftsPage { anchors.fill: parent; model: draftsModel;"
                               " controller: quickDraft }\n"));
            EXPECT_TRUE(h.find("emptyState")->isVisible());
            EXPECT_FALSE(h.find("draftList")->isVisible());
            save(h, "page-empty", mode);
            expectNoWarnings();
        }
    }
    stored("Groceries\nmilk, eggs, <b>bread</b>", 3, true);
    stored("Reply to Sam about Thursday", 1);
    stored("An idea for the talk: start with the question everyone asks", 0);
    DraftsModel filled(store, clock);
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(900, 640));
        h.engine().rootContext()->setContextProperty(QStringLiteral("draftsModel"), &filled);
        h.engine().rootContext()->setContextProperty(QStringLiteral("quickDraft"), &controller);
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                           "DraftsPage { anchors.fill: parent; model: draftsModel;"
                           " controller: quickDraft }\n"));
        EXPECT_FALSE(h.find("emptyState")->isVisible());
        EXPECT_TRUE(h.find("draftList")->isVisible());
        const QList<QQuickItem*> cards = allNamed(h.window().contentItem(), "draftCard");
        ASSERT_EQ(cards.size(), 3);
        EXPECT_EQ(h.findIn(cards[0], "cardTitle")->property("text").toString(), "Groceries");
        filled.remove(filled.visibleDrafts().back().id.toString(QUuid::WithoutBraces));
        h.settle();
        EXPECT_TRUE(h.find("undoToast")->isVisible());
        save(h, "page-list", mode);
        filled.undoDelete();
        expectNoWarnings();
    }
}

// A card: its title with the pin mark, the day and time of its change; open, pin and delete
// show under the pointer and in its context menu; a right-to-left draft stands to the right,
// its pin mark left of the title. The chip says "from any app" and opens the shortcut settings.
TEST_F(DraftsViewTest, CardsShowTheirDayPinAndActionsAndTheChipOpensTheShortcuts)
{
    stored("Groceries\nmilk, eggs, bread", 0, true);
    stored(QStringLiteral("שלום לכולם, נתראה מחר"), 1, true);
    const Draft old = stored("Reply to Sam about Thursday", 400);
    DraftsModel filled(store, clock);
    QSignalSpy toSettings(&controller, &QuickDraftController::shortcutSettingsRequested);
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(AppearanceModes::rawValue(mode).toStdString());
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(900, 1000));
        h.engine().rootContext()->setContextProperty(QStringLiteral("draftsModel"), &filled);
        h.engine().rootContext()->setContextProperty(QStringLiteral("quickDraft"), &controller);
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                           "DraftsPage { anchors.fill: parent; model: draftsModel;"
                           " controller: quickDraft }\n"));
        const QList<QQuickItem*> cards = allNamed(h.window().contentItem(), "draftCard");
        ASSERT_EQ(cards.size(), 3);
        const auto text = [&](QQuickItem* card, const char* name) {
            return h.findIn(card, QString::fromLatin1(name))->property("text").toString();
        };
        EXPECT_EQ(text(cards[0], "cardDay"), QStringLiteral("Today"));
        EXPECT_FALSE(text(cards[0], "cardTime").isEmpty());
        EXPECT_EQ(text(cards[1], "cardDay"), QStringLiteral("Yesterday"));
        EXPECT_EQ(text(cards[2], "cardDay"),
            DraftsModel::dayLabel(clock.now().addDays(-400), clock.now()));
        EXPECT_TRUE(h.findIn(cards[0], "pinMark")->isVisible());
        EXPECT_FALSE(h.findIn(cards[2], "pinMark")->isVisible());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(cards[0]);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Groceries, pinned"));

        // Right to left: the row at the trailing edge, the mark before the title.
        QQuickItem* row = h.findIn(cards[1], "titleRow");
        QQuickItem* title = h.findIn(cards[1], "cardTitle");
        QQuickItem* mark = h.findIn(cards[1], "pinMark");
        EXPECT_GT(row->x(), 0);
        EXPECT_LT(mark->x(), title->x());
        EXPECT_EQ(h.findIn(h.findIn(cards[0], "titleRow"), "cardTitle")->x(), 0);

        // The buttons are there only under the pointer.
        QQuickItem* actions = h.findIn(cards[2], "cardActions");
        EXPECT_EQ(actions->opacity(), 0);
        h.grab();
        QTest::mouseMove(&h.window(),
            cards[2]->mapToScene(QPointF(cards[2]->width() / 2, cards[2]->height() / 2)).toPoint());
        EXPECT_TRUE(QTest::qWaitFor([&] { return actions->opacity() == 1; }, 2000));
        EXPECT_EQ(h.findIn(cards[2], "pinButton")->property("label").toString(), "Pin to top");
        EXPECT_EQ(h.findIn(cards[0], "pinButton")->property("label").toString(), "Unpin");
        save(h, "cards", mode);
        QSignalSpy opened(cards[2], SIGNAL(open()));
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            h.findIn(cards[2], "openButton")->mapToScene(QPointF(15, 14)).toPoint());
        EXPECT_EQ(opened.count(), 1);
        controller.putAway();

        // The context menu: Open, the pin's words, Delete.
        QSignalSpy pinned(cards[2], SIGNAL(pin()));
        QTest::mouseClick(
            &h.window(), Qt::RightButton, {}, cards[2]->mapToScene(QPointF(40, 20)).toPoint());
        h.settle();
        QQuickItem* overlay = h.window().contentItem();
        QQuickItem* pinItem = h.findIn(overlay, "menuPin");
        ASSERT_TRUE(pinItem && pinItem->isVisible());
        EXPECT_EQ(h.findIn(overlay, "menuOpen")->property("text").toString(), "Open");
        EXPECT_EQ(pinItem->property("text").toString(), "Pin to top");
        EXPECT_EQ(h.findIn(overlay, "menuDelete")->property("text").toString(), "Delete");
        save(h, "card-menu", mode);
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            pinItem->mapToScene(QPointF(pinItem->width() / 2, pinItem->height() / 2)).toPoint());
        EXPECT_EQ(pinned.count(), 1);
        filled.togglePin(old.id.toString(QUuid::WithoutBraces));

        QQuickItem* chip = h.find("shortcutChip");
        ASSERT_TRUE(chip);
        EXPECT_EQ(h.findIn(chip, "fromAnyApp")->property("text").toString(), "from any app");
        const int before = int(toSettings.count());
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
        EXPECT_EQ(toSettings.count(), before + 1);
        // The page opened the draft in the quick draft panel, which the offscreen platform
        // can't raise.
        QmlHarness::messages().removeAll(QStringLiteral("This plugin does not support raise()"));
        expectNoWarnings();
    }
    // With no shortcut the chip asks for one.
    controller.setShortcutText(QString());
    auto h = harness(QSize(900, 1000));
    h.engine().rootContext()->setContextProperty(QStringLiteral("draftsModel"), &filled);
    h.engine().rootContext()->setContextProperty(QStringLiteral("quickDraft"), &controller);
    ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                       "DraftsPage { anchors.fill: parent; model: draftsModel;"
                       " controller: quickDraft }\n"));
    QAccessibleInterface* chip = QAccessible::queryAccessibleInterface(h.find("shortcutChip"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(
        chip->text(QAccessible::Name), QStringLiteral("Quick draft shortcut: Set a shortcut"));
    save(h, "chip-unset", AppearanceMode::dark);
    expectNoWarnings();
}

// A long list builds only the cards in view; scrolling brings the others.
TEST_F(DraftsViewTest, ThePageBuildsOnlyTheCardsInView)
{
    for (int i = 0; i < 300; ++i)
        stored(QStringLiteral("Draft number %1").arg(i), i);
    DraftsModel many(store, clock);
    auto h = harness(QSize(900, 640));
    h.engine().rootContext()->setContextProperty(QStringLiteral("draftsModel"), &many);
    h.engine().rootContext()->setContextProperty(QStringLiteral("quickDraft"), &controller);
    ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                       "DraftsPage { anchors.fill: parent; model: draftsModel;"
                       " controller: quickDraft }\n"));
    h.settle();
    const auto titles = [&] {
        QStringList shown;
        for (QQuickItem* card : allNamed(h.window().contentItem(), "draftCard"))
            if (card->isVisible())
                shown << h.findIn(card, "cardTitle")->property("text").toString();
        return shown;
    };
    EXPECT_TRUE(titles().contains("Draft number 0"));
    EXPECT_LT(allNamed(h.window().contentItem(), "draftCard").size(), 40);
    QQuickItem* scroller = h.find("draftScroller");
    ASSERT_TRUE(scroller);
    QMetaObject::invokeMethod(scroller, "positionViewAtEnd");
    h.settle();
    EXPECT_TRUE(titles().contains("Draft number 299"));
    EXPECT_LT(allNamed(h.window().contentItem(), "draftCard").size(), 40);
    expectNoWarnings();
}

// The page's More menu holds "Ask your drafts…", which saves and asks the model for Ask, and
// "How Drafts works", which opens the drafts intro as a sheet that "Got it" closes.
TEST_F(DraftsViewTest, TheMoreMenuAsksTheDraftsAndExplainsThem)
{
    stored("Reply to Sam about Thursday", 1);
    DraftsModel filled(store, clock);
    int asked = 0;
    QObject::connect(&filled, &DraftsModel::askRequested, [&] { ++asked; });
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(900, 640));
        h.engine().rootContext()->setContextProperty(QStringLiteral("draftsModel"), &filled);
        h.engine().rootContext()->setContextProperty(QStringLiteral("quickDraft"), &controller);
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                           "DraftsPage { anchors.fill: parent; model: draftsModel;"
                           " controller: quickDraft }\n"));
        QQuickItem* more = h.find("moreButton");
        ASSERT_TRUE(more);
        const auto click = [&](QQuickItem* item) {
            QTest::mouseClick(&h.window(), Qt::LeftButton, {},
                item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
            h.settle();
        };
        click(more);
        // The menu and the sheet are on the window's overlay.
        QQuickItem* overlay = h.window().contentItem();
        QQuickItem* ask = h.findIn(overlay, "askDrafts");
        QQuickItem* how = h.findIn(overlay, "howDraftsWork");
        ASSERT_TRUE(ask && how);
        EXPECT_EQ(ask->property("text").toString(), "Ask your drafts…");
        EXPECT_EQ(how->property("text").toString(), "How Drafts works");
        save(h, "page-menu", mode);
        const int before = asked;
        click(ask);
        EXPECT_EQ(asked, before + 1);

        click(more);
        click(h.findIn(overlay, "howDraftsWork"));
        QObject* sheet = h.find<QObject>(QStringLiteral("howItWorks"));
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->property("visible").toBool());
        QQuickItem* gotIt = h.findIn(overlay, "gotIt");
        ASSERT_TRUE(gotIt);
        save(h, "page-how", mode);
        click(gotIt);
        EXPECT_FALSE(sheet->property("visible").toBool());
        expectNoWarnings();
    }
}
} // namespace
} // namespace lumavert
