#pragma once

// What the voice-message tests share: a scripted text model whose answers can be held and let
// go in any order, the user's languages, a player, a desktop and a panel that record what they
// were asked, and a controller over a temporary store and a fake clock.

#include "app/transcribe/TranscribeWork.h"
#include "app/transcribe/VoiceMessageController.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingStore.h"
#include "platform/fake/FakeClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace lumavert::test {
namespace {

using Work = VoiceMessageController::Work;
using ReplyState = VoiceMessageController::ReplyState;
using Failure = MeetingNotesClient::Failure;

// Every client the code makes answers from this one script.
class TextScript
{
public:
    using Text = MeetingNotesClient::Result<QString>;

    struct Call
    {
        QString prompt;
        double timeout = 0;
        QStringList models;
        QString thinking;
        std::coroutine_handle<> held;
        std::optional<Text> answer;
    };

    std::vector<std::shared_ptr<Call>> calls;
    std::deque<Text> answers;
    bool hold = false;

    // Lets a held call go with `answer`.
    void answer(std::size_t index, Text text)
    {
        const std::shared_ptr<Call> call = calls.at(index);
        call->answer = std::move(text);
        if (const auto handle = std::exchange(call->held, {}))
            handle.resume();
    }
    // Ends every call a test left waiting, so no coroutine outlives the test.
    void releaseAll()
    {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i]->held)
                answer(i, QString());
    }
    std::size_t count(const QString& promptPart) const
    {
        std::size_t n = 0;
        for (const auto& call : calls)
            n += call->prompt.contains(promptPart);
        return n;
    }

    struct Held
    {
        std::shared_ptr<Call> call;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const { call->held = handle; }
        void await_resume() const noexcept { }
    };

    Text next()
    {
        if (answers.empty())
            return QStringLiteral("An answer.");
        Text text = answers.front();
        answers.pop_front();
        return text;
    }
};

class ScriptedTextClient final : public MeetingNotesClient
{
public:
    ScriptedTextClient(TextScript& script, Clock& clock)
        : MeetingNotesClient(
            QUrl(QStringLiteral("http://127.0.0.1:9")),
            [] { return std::optional(SecretBytes::fromUtf16(QStringLiteral("key"))); }, clock)
        , m_script(script)
    {
    }

    QCoro::Task<Result<QString>> generateText(QString prompt, std::optional<QJsonObject>,
        double timeout, QStringList models, QString thinking, CancelToken) override
    {
        auto call = std::make_shared<TextScript::Call>();
        call->prompt = prompt;
        call->timeout = timeout;
        call->models = models;
        call->thinking = thinking;
        TextScript& script = m_script;
        script.calls.push_back(call);
        if (script.hold) {
            // Named, not a temporary: GCC 12 can destroy an awaited temporary twice.
            TextScript::Held held { call };
            co_await held;
        }
        if (call->answer)
            co_return *call->answer;
        co_return script.next();
    }

private:
    TextScript& m_script;
};

class ScriptedTextClients final : public MeetingController::NotesClients
{
public:
    ScriptedTextClients(TextScript& script, Clock& clock)
        : m_script(script)
        , m_clock(clock)
    {
    }
    std::unique_ptr<MeetingNotesClient> make() override
    {
        return std::make_unique<ScriptedTextClient>(m_script, m_clock);
    }

private:
    TextScript& m_script;
    Clock& m_clock;
};

class FixedLanguages final : public UserLanguages
{
public:
    QStringList preferred() const override { return preferredList; }
    QStringList recent() const override { return recentList; }
    void remember(const QString& tag) override
    {
        recentList.removeAll(tag);
        recentList.prepend(tag);
        recentList = recentList.mid(0, 4);
    }

    QStringList preferredList { QStringLiteral("en-US") };
    QStringList recentList;
};

class RecordingPlayer final : public VoiceNotePlayer
{
public:
    bool play(const QStringList& files) override
    {
        played.push_back(files);
        playing = true;
        return true;
    }
    void stop() override
    {
        if (playing)
            ++stops;
        playing = false;
    }
    void finish()
    {
        playing = false;
        emit ended();
    }

    std::vector<QStringList> played;
    bool playing = false;
    int stops = 0;
};

class RecordingDesktop final : public VoiceReplyDesktop
{
public:
    bool isRunning(const VoiceReplyTarget&) override { return running; }
    bool isFrontmost(const VoiceReplyTarget&) override
    {
        ++frontChecks;
        if (!front && activated && frontAfterChecks >= 0 && frontChecks > frontAfterChecks)
            front = true;
        return front;
    }
    void activate(const VoiceReplyTarget&) override
    {
        activated = true;
        frontChecks = 0;
    }
    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext context) override
    {
        inserted.push_back(text);
        contexts.push_back(context);
        co_return outcome;
    }
    void copy(const QString& text) override { copied.push_back(text); }

    bool running = true;
    bool front = false;
    // After activation the target is in front from this look on; negative: never.
    int frontAfterChecks = 3;
    bool activated = false;
    int frontChecks = 0;
    InsertionOutcome outcome = InsertionOutcome::inserted;
    QStringList inserted;
    std::vector<DictationContext> contexts;
    QStringList copied;
};

class RecordingPanel final : public VoiceMessageController::Panel
{
public:
    bool isVisible() const override { return visible; }
    void show() override
    {
        visible = true;
        ++shows;
    }
    void orderOut() override
    {
        visible = false;
        ++orderOuts;
    }
    void makeKey() override { ++keys; }

    bool visible = false;
    int shows = 0;
    int orderOuts = 0;
    int keys = 0;
};

class RecordingVoice final : public VoiceMessageController::ReplyVoice
{
public:
    bool start(const std::optional<VoiceReplyTarget>& target) override
    {
        ++starts;
        targets.push_back(target);
        return starting;
    }
    void stop() override { ++stops; }

    bool starting = true;
    int starts = 0;
    int stops = 0;
    std::vector<std::optional<VoiceReplyTarget>> targets;
};

class VoiceMessageTest : public ::testing::Test
{
protected:
    ~VoiceMessageTest() override
    {
        // A release can start more work (a reload, the automatic rules): release that too.
        for (int round = 0; round < 5; ++round) {
            script.releaseAll();
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        VoiceMessageController::Services services;
        services.store = store;
        services.notesClients = clients;
        services.languages = languages;
        services.player = player;
        services.desktop = desktop;
        services.clock = &clock;
        controller = std::make_unique<VoiceMessageController>(std::move(services));
        controller->setPanel(&panel);
        controller->setReplyVoice(&voice);
        QObject::connect(controller.get(), &VoiceMessageController::noticeRequested,
            [this](const QString& text) { notices.append(text); });
    }

    struct Note
    {
        double duration = 20;
        std::optional<QString> spoken = QStringLiteral("en-US");
        QString text = QStringLiteral("Hello there.");
        bool ready = true;
    };

    QUuid save(const Note& note)
    {
        Meeting meeting(QUuid::createUuid(), clock.now(), false);
        meeting.setKind(Meeting::Kind::voiceMessage);
        meeting.status = note.ready ? Meeting::Status::ready() : Meeting::Status::processing();
        meeting.duration = note.duration;
        meeting.spokenLanguage = note.spoken;
        if (!note.text.isEmpty())
            meeting.transcript = { { QStringLiteral("Speaker 1"), note.text, 0.0 } };
        EXPECT_TRUE(store.save(meeting).has_value());
        return meeting.id;
    }
    void change(const QUuid& id, const std::function<void(Meeting&)>& edit)
    {
        ASSERT_TRUE(store.update(id, edit).has_value());
    }
    // The kept copy of the message's audio.
    void keepAudio(const QUuid& id)
    {
        QFile kept(store.audioURL(id));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("audio");
    }
    Meeting stored(const QUuid& id) const { return store.load(id).value_or(Meeting {}); }

    // Opens a batch on a visible panel, as a second meetings-changed notification finds it.
    void open(const QList<QUuid>& ids)
    {
        controller->show(ids, target);
        controller->reload();
    }

    bool settle(const std::function<bool()>& done)
    {
        for (int round = 0; round < 2000 && !done(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!done() && clock.pendingSleepers() > 0)
                clock.advanceToNextSleeper();
        }
        return done();
    }
    void spin()
    {
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }

    QTemporaryDir dir;
    MeetingStore store { dir.path() };
    FakeClock clock;
    TextScript script;
    std::shared_ptr<ScriptedTextClients> clients
        = std::make_shared<ScriptedTextClients>(script, clock);
    std::shared_ptr<FixedLanguages> languages = std::make_shared<FixedLanguages>();
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    RecordingPanel panel;
    RecordingVoice voice;
    VoiceReplyTarget target {
        { 4242, QStringLiteral("org.telegram.desktop"), QStringLiteral("Telegram") }, 0x3a00007
    };
    std::unique_ptr<VoiceMessageController> controller;
    QStringList notices;
};

} // namespace
} // namespace lumavert::test
