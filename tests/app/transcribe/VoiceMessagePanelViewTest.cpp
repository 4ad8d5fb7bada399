#include "app/transcribe/VoiceMessagePanelModel.h"
#include "app/transcribe/VoiceMessagePanelTexts.h"
#include "app/transcribe/qml/TranscribeModule.h"
#include "app/ui/AppearanceMode.h"
#include "platform/fake/FakeInstalledApplications.h"
#include "platform/fake/FakePasteboard.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"

#include <QAccessible>
#include <QDir>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace lumavert {
namespace {

namespace Texts = VoiceMessagePanelTexts;

Meeting readyMessage(
    const QString& source, const QString& language, std::vector<Meeting::Segment> transcript)
{
    Meeting meeting;
    meeting.id = QUuid::createUuid();
    meeting.duration = 34;
    meeting.status = Meeting::Status::ready();
    meeting.sourceName = source;
    meeting.spokenLanguage = language;
    meeting.transcript = std::move(transcript);
    return meeting;
}

PanelMessage entry(const Meeting& meeting)
{
    return { meeting, meeting.messageText(), QStringLiteral("en-US") };
}

// The panel offscreen over a model set to each state, with no QML warning; with
// LUMAVERT_SCREENSHOT_DIR set each look is saved, light and dark.
class VoiceMessagePanelViewTest : public ::testing::Test
{
protected:
    void SetUp() override { Pasteboard::install(board); }
    void TearDown() override
    {
        sharedStore().setAppearance(AppearanceMode::system);
        Pasteboard::install(nullptr);
    }

    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { TranscribeModule::prepare(engine); }, QSize(600, 620));
    }
    QQuickItem* load(QmlHarness& h)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("panelModel"), &model);
        return h.load(R"(
import QtQuick
import Lumavert.Transcribe
VoiceMessagePanel {
    panel: panelModel
    host: QtObject {
        property real margin: 30
        property real cardHeight: 560
    }
}
)");
    }
    // Items a Repeater or Loader made are in the visual tree only; hidden ones are left out.
    static void collect(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& found)
    {
        if (!item->isVisible())
            return;
        if (item->objectName() == name)
            found.push_back(item);
        for (QQuickItem* child : item->childItems())
            collect(child, name, found);
    }
    static std::vector<QQuickItem*> visible(QmlHarness& h, const char* name)
    {
        std::vector<QQuickItem*> found;
        collect(h.root(), QString::fromLatin1(name), found);
        return found;
    }
    static bool shown(QmlHarness& h, const char* name) { return !visible(h, name).empty(); }
    static void save(QmlHarness& h, const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.grab().save(QDir(shots).filePath(QStringLiteral("voice-panel-%1.png").arg(name)));
    }
    void expectNoWarnings(const std::string& where)
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << where << ": " << QmlHarness::messages().join('\n').toStdString();
    }

    VoiceMessagePanelState batchOfTwo()
    {
        const Meeting first
            = readyMessage(QStringLiteral("Voice note.ogg"), QStringLiteral("es-ES"),
                { { "Speaker 1", QString::fromUtf8("Hola, ¿vienes mañana a la cena?"), 0.0 } });
        const Meeting second
            = readyMessage(QStringLiteral("Audio 2024-05-01.opus"), QStringLiteral("ar-SA"),
                { { QString::fromUtf8("ليلى"), QString::fromUtf8("مرحبا، كيف حالك؟"), 0.0 },
                    { QStringLiteral("Sam"), QStringLiteral("Fine, thanks."), 3.0 } });
        VoiceMessagePanelState state;
        state.messages = { entry(first), entry(second) };
        state.translationTarget = QStringLiteral("en-US");
        state.showingTranslation = true;
        state.translations[first.id]
            = { PanelWork::Case::done, QStringLiteral("Hi, are you coming to dinner tomorrow?") };
        state.translations[second.id]
            = { PanelWork::Case::failed, QStringLiteral("Couldn't reach Gemini. Try again.") };
        state.summary = { PanelWork::Case::done,
            QStringLiteral(
                "Two friends ask whether you come to dinner tomorrow and how you are.") };
        return state;
    }

    std::shared_ptr<FakePasteboard> board = std::make_shared<FakePasteboard>();
    VoiceMessagePanelModel model;
};

TEST_F(VoiceMessagePanelViewTest, LooksOfThePanelLightAndDark)
{
    struct Look
    {
        const char* name;
        VoiceMessagePanelState state;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    VoiceMessagePanelState single;
    single.messages = { entry(readyMessage(QStringLiteral("note.ogg"), QStringLiteral("fr-FR"),
        { { "Speaker 1", QStringLiteral("Salut, tu viens ce soir ?"), 0.0 } })) };
    single.offerDefault = true;

    VoiceMessagePanelState processing = single;
    processing.messages[0].meeting.status = Meeting::Status::processing();
    processing.stages[processing.messages[0].meeting.id] = ImportQueue::Stage::transcribing(3, 5);

    VoiceMessagePanelState replied = batchOfTwo();
    replied.reply = { PanelReply::Case::done, QStringLiteral("Sí, allí estaré. ¡Gracias!") };
    replied.replyLanguage = QStringLiteral("es-ES");
    replied.replyTargetName = QStringLiteral("Telegram");

    VoiceMessagePanelState writing = single;
    writing.replyInstruction = QStringLiteral("Tell her I'm in");
    writing.reply = { PanelReply::Case::writing, {} };

    VoiceMessagePanelState rtlReply = single;
    rtlReply.replyInstruction = QString::fromUtf8("بگو میام");
    rtlReply.replyLanguage = QStringLiteral("fa-IR");

    const Look looks[] = {
        { "single", single, { "translateButton", "defaultOffer", "savedNote", "actionBar" },
            { "translateAllButton", "replyComposer", "summaryBlock" } },
        { "processing", processing, { "progressRow", "actionBar" },
            { "savedNote", "defaultOffer", "translateButton" } },
        { "batch-replied", replied,
            { "summaryBlock", "translationBlock", "translationError", "replyResult",
                "pasteButton" },
            { "actionBar", "translateAllButton", "translateButton", "defaultOffer" } },
        { "writing", writing, { "replyComposer", "writingIndicator" },
            { "sendButton", "actionBar", "defaultOffer" } },
        { "rtl-instruction", rtlReply, { "replyComposer", "instructionField" }, { "actionBar" } },
    };
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (const auto& look : looks) {
            model.setState(look.state);
            auto h = harness();
            ASSERT_TRUE(load(h)) << look.name;
            for (const char* name : look.present)
                EXPECT_TRUE(shown(h, name)) << look.name << " " << name;
            for (const char* name : look.absent)
                EXPECT_FALSE(shown(h, name)) << look.name << " " << name;
            save(h, QString::fromLatin1(look.name) + "-" + AppearanceModes::rawValue(mode));
            expectNoWarnings(look.name);
        }
    }
}

// Open when the appearance flips, the panel's title, icons, cards and buttons take the new one.
TEST_F(VoiceMessagePanelViewTest, APanelOpenAtAnAppearanceChangeFollowsIt)
{
    VoiceMessagePanelState single;
    single.messages = { entry(readyMessage(QStringLiteral("note.ogg"), QStringLiteral("fr-FR"),
        { { "Speaker 1", QStringLiteral("Salut, tu viens ce soir ?"), 0.0 } })) };
    single.offerDefault = true;
    VoiceMessagePanelState replied = batchOfTwo();
    replied.reply = { PanelReply::Case::done, QStringLiteral("Sí, allí estaré. ¡Gracias!") };
    replied.replyLanguage = QStringLiteral("es-ES");
    replied.replyTargetName = QStringLiteral("Telegram");
    for (const VoiceMessagePanelState& state : { single, replied }) {
        SCOPED_TRACE(state.messages.size());
        model.setState(state);
        expectFollowsAppearanceLive(harness, [this](QmlHarness& h) { return load(h); });
    }
    expectNoWarnings("appearance change");
}

TEST_F(VoiceMessagePanelViewTest, RightToLeftParagraphsAndFieldAlignToTheTrailingEdge)
{
    VoiceMessagePanelState state = batchOfTwo();
    state.replyInstruction = QString::fromUtf8("בסדר, אני מגיע");
    model.setState(state);
    auto h = harness();
    ASSERT_TRUE(load(h));
    int rightToLeft = 0;
    int leftToRight = 0;
    for (QQuickItem* item : visible(h, "paragraph")) {
        const QString text = item->property("text").toString();
        const int alignment = item->property("horizontalAlignment").toInt();
        if (Texts::startsRightToLeft(text)) {
            EXPECT_EQ(alignment, Qt::AlignRight) << text.toStdString();
            ++rightToLeft;
        } else {
            EXPECT_EQ(alignment, Qt::AlignLeft) << text.toStdString();
            ++leftToRight;
        }
    }
    EXPECT_GE(rightToLeft, 1) << "the Arabic speaker's line";
    EXPECT_GE(leftToRight, 1);
    auto* field = h.find(QStringLiteral("instructionField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("horizontalAlignment").toInt(), Qt::AlignRight);
    save(h, QStringLiteral("rtl"));
    expectNoWarnings("rtl");
}

// A screen reader reads each card's name and details and every paragraph of its transcript.
TEST_F(VoiceMessagePanelViewTest, AScreenReaderReadsEachCardsNameAndTranscript)
{
    model.setState(batchOfTwo());
    auto h = harness();
    ASSERT_TRUE(load(h));
    int read = 0;
    for (const char* kind : { "cardTitle", "cardDetails", "paragraph" })
        for (QQuickItem* item : visible(h, kind)) {
            const QString text = item->property("text").toString();
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
            ASSERT_TRUE(accessible) << kind;
            EXPECT_EQ(accessible->role(), QAccessible::StaticText) << kind;
            EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), text.toStdString())
                << kind;
            ++read;
        }
    EXPECT_GE(read, 6);
    expectNoWarnings("accessible");
}

TEST_F(VoiceMessagePanelViewTest, ErrorLineKeepsSymbolAndButtonLevelWithTheFirstLine)
{
    VoiceMessagePanelState state;
    Meeting failed = readyMessage(QStringLiteral("memo.ogg"), QStringLiteral("en-US"), {});
    failed.status = Meeting::Status::failed(QStringLiteral(
        "The file could not be read. It may be damaged, or it may use a format this computer "
        "cannot decode; try saving it again from the chat and open it once more."));
    state.messages = { entry(failed) };
    model.setState(state);
    QSignalSpy retries(&model, &VoiceMessagePanelModel::transcriptionRetryRequested);
    auto h = harness();
    ASSERT_TRUE(load(h));
    ASSERT_EQ(visible(h, "errorMessage").size(), 1u);
    auto* message = visible(h, "errorMessage").front();
    auto* symbol = visible(h, "errorSymbol").front();
    auto* retry = visible(h, "errorRetry").front();
    EXPECT_GT(message->height(), 2 * symbol->height()) << "the message wraps";
    EXPECT_LE(std::abs(symbol->y() - message->y()), 2);
    EXPECT_LE(std::abs(retry->y() - message->y()), 2);
    EXPECT_GT(retry->x(), message->x() + message->width() - 1) << "the button at the trailing end";
    QMetaObject::invokeMethod(retry, "clicked");
    ASSERT_EQ(retries.count(), 1);
    EXPECT_EQ(retries.at(0).at(0).toUuid(), failed.id);
    expectNoWarnings("error line");
}

TEST_F(VoiceMessagePanelViewTest, TheViewReportsItsMeasuredHeights)
{
    QSignalSpy heights(&model, &VoiceMessagePanelModel::heightsReported);
    model.setState(batchOfTwo());
    auto h = harness();
    ASSERT_TRUE(load(h));
    ASSERT_FALSE(heights.isEmpty());
    const double list = heights.last().at(0).toDouble();
    const double footer = heights.last().at(1).toDouble();
    EXPECT_GT(list, 200) << "two cards and a summary";
    EXPECT_GE(footer, 34 + 20) << "the action bar and its insets";

    // Typing brings the composer: the footer grows and is reported again.
    model.editInstruction(QStringLiteral("Say yes"));
    h.grab();
    EXPECT_GT(heights.last().at(1).toDouble(), footer);
    expectNoWarnings("heights");
}

TEST_F(VoiceMessagePanelViewTest, OneMessageAgainstThreeMessages)
{
    VoiceMessagePanelState state = batchOfTwo();
    state.messages.push_back(entry(readyMessage(QStringLiteral("c.ogg"), QStringLiteral("en-US"),
        { { "Speaker 1", QStringLiteral("See you."), 0.0 } })));
    state.translations.clear();
    model.setState(state);
    {
        auto h = harness();
        ASSERT_TRUE(load(h));
        EXPECT_EQ(h.find(QStringLiteral("panelTitle"))->property("text"), "3 voice messages");
        EXPECT_TRUE(shown(h, "translateAllButton"));
        QStringList titles;
        for (QQuickItem* item : visible(h, "cardTitle"))
            titles.append(item->property("text").toString());
        EXPECT_TRUE(titles.contains("3. c.ogg")) << titles.join(", ").toStdString();
        EXPECT_FALSE(shown(h, "translateButton"));
    }
    state.messages.resize(1);
    model.setState(state);
    auto h = harness();
    ASSERT_TRUE(load(h));
    EXPECT_EQ(h.find(QStringLiteral("panelTitle"))->property("text"), "Voice message");
    EXPECT_FALSE(shown(h, "translateAllButton"));
    EXPECT_TRUE(shown(h, "translateButton"));
    expectNoWarnings("counts");
}

// A card's delegate is made once for its place in the panel: a new state rewrites only the cards
// it changed, leaves the others untouched, and makes or drops only the places that came or went;
// a new batch rewrites the cards there are.
TEST_F(VoiceMessagePanelViewTest, ANewStateTouchesOnlyTheCardsItChanged)
{
    struct Case
    {
        const char* name;
        std::function<void(VoiceMessagePanelState&)> change;
        // Of the two first shown: the cards rewritten, and the cards gone.
        std::set<int> rewritten;
        std::set<int> gone;
        int count;
    };
    const Meeting third = readyMessage(QStringLiteral("c.ogg"), QStringLiteral("en-US"),
        { { "Speaker 1", QStringLiteral("See you."), 0.0 } });
    const std::vector<Case> cases {
        { "the same notes again", [](VoiceMessagePanelState&) {}, {}, {}, 2 },
        { "the summary and the reply only",
            [](VoiceMessagePanelState& state) {
                state.summary = { PanelWork::Case::working, {} };
                state.replyInstruction = QStringLiteral("Say yes");
            },
            {}, {}, 2 },
        { "the second one playing",
            [](VoiceMessagePanelState& state) { state.playing = state.messages[1].meeting.id; },
            { 1 }, {}, 2 },
        { "the first one's translation retried",
            [](VoiceMessagePanelState& state) {
                state.translations[state.messages[0].meeting.id] = { PanelWork::Case::working, {} };
            },
            { 0 }, {}, 2 },
        { "a third note added",
            [&third](VoiceMessagePanelState& state) { state.messages.push_back(entry(third)); }, {},
            {}, 3 },
        // The second takes the first's place, no longer numbered.
        { "the first note gone",
            [](VoiceMessagePanelState& state) { state.messages.erase(state.messages.begin()); },
            { 0 }, { 1 }, 1 },
        { "a new batch of two",
            [&third](VoiceMessagePanelState& state) {
                Meeting other = third;
                other.id = QUuid::createUuid();
                state = {};
                state.messages = { entry(third), entry(other) };
            },
            { 0, 1 }, {}, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VoiceMessagePanelState before = batchOfTwo();
        model.setState(before);
        auto h = harness();
        ASSERT_TRUE(load(h));
        const std::vector<QQuickItem*> shownBefore = visible(h, "messageCard");
        ASSERT_EQ(shownBefore.size(), 2u);
        std::vector<QPointer<QQuickItem>> delegates;
        std::vector<std::unique_ptr<QSignalSpy>> rewrites;
        for (int index = 0; index < 2; ++index) {
            QQuickItem* card = shownBefore[size_t(index)];
            ASSERT_EQ(card->property("card").toMap().value("id").toUuid(),
                before.messages[size_t(index)].meeting.id);
            delegates.emplace_back(card);
            rewrites.push_back(std::make_unique<QSignalSpy>(card, SIGNAL(cardChanged())));
        }

        VoiceMessagePanelState after = before;
        c.change(after);
        model.setState(after);

        const std::vector<QQuickItem*> shownAfter = visible(h, "messageCard");
        EXPECT_EQ(int(shownAfter.size()), c.count);
        for (int index = 0; index < 2; ++index) {
            SCOPED_TRACE(index);
            if (c.gone.contains(index)) {
                EXPECT_EQ(std::count(shownAfter.begin(), shownAfter.end(),
                              delegates[size_t(index)].data()),
                    0);
                continue;
            }
            ASSERT_FALSE(delegates[size_t(index)].isNull()) << "the card was made anew";
            EXPECT_EQ(
                std::count(shownAfter.begin(), shownAfter.end(), delegates[size_t(index)].data()),
                1);
            EXPECT_EQ(rewrites[size_t(index)]->count(), c.rewritten.contains(index) ? 1 : 0);
        }
        // What each card shows is still its own message's.
        for (QQuickItem* card : shownAfter) {
            const QUuid id = card->property("card").toMap().value("id").toUuid();
            const auto message = std::find_if(after.messages.begin(), after.messages.end(),
                [&](const PanelMessage& m) { return m.meeting.id == id; });
            ASSERT_NE(message, after.messages.end());
            EXPECT_EQ(card->property("card").toMap(),
                model.cards().at(int(message - after.messages.begin())).toMap());
        }
        expectNoWarnings(c.name);
    }
}

// Every card of a batch is made at its first opening: the parts a card shows in some states only
// are made while shown, and go once hidden.
TEST_F(VoiceMessagePanelViewTest, ACardMakesOnlyThePartsItShows)
{
    const char* const parts[] = { "progressRow", "noSpeech", "transcriptionError",
        "translationBlock", "translateButton" };
    struct Case
    {
        const char* name;
        std::function<void(VoiceMessagePanelState&)> change;
        std::set<std::string> shownParts;
    };
    const auto note = [](const QString& language) {
        return readyMessage(QStringLiteral("note.ogg"), language,
            { { "Speaker 1", QStringLiteral("See you at eight."), 0.0 } });
    };
    const auto first
        = [](VoiceMessagePanelState& state) -> Meeting& { return state.messages[0].meeting; };
    const std::vector<Case> cases {
        { "a transcript alone", [](VoiceMessagePanelState&) {}, {} },
        { "transcribing",
            [&](VoiceMessagePanelState& state) {
                first(state).status = Meeting::Status::processing();
            },
            { "progressRow" } },
        { "failed",
            [&](VoiceMessagePanelState& state) {
                first(state).status = Meeting::Status::failed(QStringLiteral("No decoder."));
            },
            { "transcriptionError" } },
        { "no speech", [&](VoiceMessagePanelState& state) { first(state).transcript.clear(); },
            { "noSpeech" } },
        { "in another language",
            [&](VoiceMessagePanelState& state) {
                state.messages[0] = entry(note(QStringLiteral("fr-FR")));
            },
            { "translateButton" } },
        { "translated",
            [&](VoiceMessagePanelState& state) {
                state.messages[0] = entry(note(QStringLiteral("fr-FR")));
                state.translationTarget = QStringLiteral("en-US");
                state.showingTranslation = true;
                state.translations[first(state).id]
                    = { PanelWork::Case::done, QStringLiteral("See you at eight.") };
            },
            { "translationBlock" } },
    };
    // Shown or not: the whole visual tree.
    const auto made = [&parts](QmlHarness& h) {
        std::set<QString> names;
        std::vector<QQuickItem*> pending { h.root() };
        while (!pending.empty()) {
            QQuickItem* item = pending.back();
            pending.pop_back();
            names.insert(item->objectName());
            for (QQuickItem* child : item->childItems())
                pending.push_back(child);
        }
        std::set<std::string> found;
        for (const char* part : parts) {
            if (names.contains(QString::fromLatin1(part)))
                found.insert(part);
        }
        return found;
    };
    const auto shownOf = [&parts](QmlHarness& h) {
        std::set<std::string> found;
        for (const char* part : parts) {
            if (shown(h, part))
                found.insert(part);
        }
        return found;
    };
    VoiceMessagePanelState plain;
    plain.messages = { entry(note(QStringLiteral("en-US"))) };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceMessagePanelState state = plain;
        c.change(state);
        model.setState(state);
        auto h = harness();
        ASSERT_TRUE(load(h));
        ASSERT_EQ(visible(h, "messageCard").size(), 1u);
        EXPECT_EQ(shownOf(h), c.shownParts);
        EXPECT_EQ(made(h), c.shownParts);
        // The same card back to a transcript alone.
        model.setState(plain);
        EXPECT_EQ(made(h), std::set<std::string> {});
        expectNoWarnings(c.name);
    }
}

// A card rewritten keeps its transcript's paragraphs, with the texts of the note now in its place.
TEST_F(VoiceMessagePanelViewTest, ARewrittenCardKeepsItsParagraphs)
{
    struct Case
    {
        const char* name;
        std::function<void(VoiceMessagePanelState&)> change;
    };
    const auto note = [](const QString& source, std::vector<Meeting::Segment> transcript) {
        return entry(readyMessage(source, QStringLiteral("en-US"), std::move(transcript)));
    };
    const std::vector<Case> cases {
        { "the second one playing",
            [](VoiceMessagePanelState& state) { state.playing = state.messages[1].meeting.id; } },
        { "a new batch of the same shape",
            [&note](VoiceMessagePanelState& state) {
                state = {};
                state.messages = { note(
                                       QStringLiteral("a.ogg"), { { "Speaker 1", "See you.", 0 } }),
                    note(QStringLiteral("b.ogg"),
                        { { "Ana", "Bring the cake.", 0 }, { "Sam", "And the candles.", 2 } }) };
            } },
    };
    const auto texts = [](const std::vector<QQuickItem*>& items) {
        QStringList found;
        for (QQuickItem* item : items)
            found.append(item->property("text").toString());
        return found;
    };
    const auto expected = [this] {
        QStringList found;
        for (const QVariant& card : model.cards())
            found.append(card.toMap().value("paragraphs").toStringList());
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setState(batchOfTwo());
        auto h = harness();
        ASSERT_TRUE(load(h));
        const std::vector<QQuickItem*> before = visible(h, "paragraph");
        ASSERT_EQ(texts(before), expected());
        std::vector<QPointer<QQuickItem>> kept(before.begin(), before.end());

        VoiceMessagePanelState after = batchOfTwo();
        c.change(after);
        model.setState(after);

        const std::vector<QQuickItem*> now = visible(h, "paragraph");
        EXPECT_EQ(texts(now), expected());
        ASSERT_EQ(now.size(), kept.size());
        for (size_t index = 0; index < kept.size(); ++index)
            EXPECT_EQ(now[index], kept[index].data()) << "paragraph " << index << " made anew";
        expectNoWarnings(c.name);
    }
}

TEST_F(VoiceMessagePanelViewTest, ComposerStatesEnableOnlyWhatCanBeUsed)
{
    struct Case
    {
        const char* name;
        PanelReply reply;
        std::optional<QString> target;
        bool micEnabled;
        bool fieldEnabled;
        QString placeholder;
        // The field shows the words heard while listening, else the instruction.
        QString fieldText;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const QString asking = QStringLiteral("What do you want to say?");
    const Case cases[] = {
        { "listening", { PanelReply::Case::listening, {} }, std::nullopt, true, false,
            QString::fromUtf8("Listening — say what you want to answer"), QString(),
            { "instructionEditor", "sendButton" }, { "writingIndicator", "replyResult" } },
        { "listening, words heard",
            { PanelReply::Case::listening, QStringLiteral("tell her I'm on my way") }, std::nullopt,
            true, false, QString::fromUtf8("Listening — say what you want to answer"),
            QStringLiteral("tell her I'm on my way"), { "instructionEditor", "sendButton" },
            { "writingIndicator", "replyResult" } },
        { "writing", { PanelReply::Case::writing, {} }, std::nullopt, false, false, asking,
            QStringLiteral("Say yes"), { "instructionEditor", "writingIndicator" },
            { "sendButton", "replyError" } },
        { "failed", { PanelReply::Case::failed, QStringLiteral("Couldn't reach Gemini.") },
            std::nullopt, true, true, asking, QStringLiteral("Say yes"),
            { "replyError", "instructionEditor", "sendButton" }, { "replyResult" } },
        { "done without a target", { PanelReply::Case::done, QStringLiteral("Yes.") }, std::nullopt,
            true, true, asking, QStringLiteral("Say yes"),
            { "replyResult", "copyReplyButton", "rewriteButton" },
            { "pasteButton", "instructionEditor" } },
        { "done with a target", { PanelReply::Case::done, QStringLiteral("Yes.") },
            QStringLiteral("Telegram"), true, true, asking, QStringLiteral("Say yes"),
            { "replyResult", "pasteButton" }, { "instructionEditor" } },
    };
    for (const auto& c : cases) {
        VoiceMessagePanelState state;
        state.messages = { entry(readyMessage(QStringLiteral("a.ogg"), QStringLiteral("en-US"),
            { { "Speaker 1", QStringLiteral("Coming?"), 0.0 } })) };
        state.replyInstruction = QStringLiteral("Say yes");
        state.reply = c.reply;
        state.replyTargetName = c.target;
        model.setState(state);
        auto h = harness();
        ASSERT_TRUE(load(h)) << c.name;
        for (const char* name : c.present)
            EXPECT_TRUE(shown(h, name)) << c.name << " " << name;
        for (const char* name : c.absent)
            EXPECT_FALSE(shown(h, name)) << c.name << " " << name;
        if (shown(h, "instructionEditor")) {
            EXPECT_EQ(visible(h, "micButton").front()->isEnabled(), c.micEnabled) << c.name;
            auto* field = visible(h, "instructionField").front();
            EXPECT_EQ(field->isEnabled(), c.fieldEnabled) << c.name;
            EXPECT_EQ(field->property("placeholderText").toString(), c.placeholder) << c.name;
            EXPECT_EQ(field->property("text").toString().toStdString(), c.fieldText.toStdString())
                << c.name;
            // Send is there to be pressed whenever it shows: while listening it ends the
            // listening and writes from what was said.
            for (QQuickItem* send : visible(h, "sendButton"))
                EXPECT_TRUE(send->isEnabled()) << c.name;
        }
        expectNoWarnings(c.name);
    }
}

// Paste carries the chat's icon only where the desktop has one: a chat without an icon (a script,
// an application without a desktop file) gets the symbol, not an empty slot and a loader warning.
// The panel is made ahead of its first show; its native "More" menu, with an item for every
// language twice over, waits for its first opening and is kept from then on.
TEST_F(VoiceMessagePanelViewTest, TheMoreMenuIsMadeAtItsFirstOpening)
{
    QmlHarness h = harness();
    model.setState(batchOfTwo());
    QQuickItem* root = load(h);
    ASSERT_NE(root, nullptr);
    const auto menus = [root] {
        int count = 0;
        for (const QObject* object : root->findChildren<QObject*>())
            count += QByteArray(object->metaObject()->className()).contains("PlatformMenu") ? 1 : 0;
        return count;
    };
    EXPECT_EQ(menus(), 0);
    EXPECT_EQ(root->property("moreMenu").value<QObject*>(), nullptr);

    ASSERT_TRUE(QMetaObject::invokeMethod(root, "openMoreMenu"));
    auto* first = root->property("moreMenu").value<QObject*>();
    ASSERT_NE(first, nullptr);
    // The menu, its two language menus, their items and the rest.
    EXPECT_GT(menus(), 2 * int(model.property("languageChoices").toList().size()));
    ASSERT_TRUE(QMetaObject::invokeMethod(root, "openMoreMenu"));
    EXPECT_EQ(root->property("moreMenu").value<QObject*>(), first);
    QMetaObject::invokeMethod(first, "close");
}

TEST_F(VoiceMessagePanelViewTest, PasteShowsTheSymbolForAChatWithoutAnIcon)
{
    struct Case
    {
        const char* name;
        QString icon;
    };
    const Case cases[] = {
        { "no icon named", QString() },
        { "an icon the desktop lacks",
            QStringLiteral("image://lumavert-appicon/org.example.NoSuchChat") },
    };
    // A desktop with no applications at all.
    InstalledApplications::install(std::make_shared<FakeInstalledApplications>());
    for (const auto& c : cases) {
        VoiceMessagePanelState state;
        state.messages = { entry(readyMessage(QStringLiteral("a.ogg"), QStringLiteral("en-US"),
            { { "Speaker 1", QStringLiteral("Coming?"), 0.0 } })) };
        state.reply = { PanelReply::Case::done, QStringLiteral("Yes.") };
        state.replyTargetName = QStringLiteral("Chat");
        state.replyTargetIcon = c.icon;
        model.setState(state);
        auto h = harness();
        ASSERT_TRUE(load(h)) << c.name;
        const auto paste = visible(h, "pasteButton");
        ASSERT_EQ(paste.size(), 1u) << c.name;
        std::vector<QQuickItem*> symbols;
        std::vector<QQuickItem*> icons;
        collect(paste.front(), QStringLiteral("actionSymbol"), symbols);
        collect(paste.front(), QStringLiteral("actionIcon"), icons);
        EXPECT_EQ(symbols.size(), 1u) << c.name;
        EXPECT_TRUE(icons.empty()) << c.name;
        expectNoWarnings(c.name);
    }
    InstalledApplications::install(nullptr);
}

} // namespace
} // namespace lumavert
