#pragma once

// What the tests of the controller's processing, notes and edits share: a scripted meeting
// model, a capture that records nothing, and a controller over a temporary store and a fake
// clock.

#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingController.h"
#include "core/meetings/MeetingNotes.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingStore.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace lumavert::test {
namespace {

using Segments = std::vector<Meeting::Segment>;

// The meeting model as the controller sees it: each kind of request answers from its own
// queue (a default when empty) and is recorded; a held kind waits until the test releases it.
// Shared by every client the controller makes, so that a test scripts one model.
class NotesScript
{
public:
    enum class Kind { main, topics, review, text };
    using Text = MeetingNotesClient::Result<QString>;
    using Notes = MeetingNotesClient::Result<MeetingNotes::Result>;

    struct Call
    {
        Kind kind = Kind::text;
        std::vector<Meeting::Segment> transcript;
        std::optional<QString> language;
        QStringList people;
        int minutes = 0;
        QString prompt;
        std::optional<MeetingNotes::Result> draft;
        bool cancelled = false;
    };

    std::vector<Call> calls;
    std::map<Kind, std::deque<Text>> texts;
    std::deque<Notes> reviews;
    std::map<Kind, bool> hold;

    std::vector<Kind> kinds() const
    {
        std::vector<Kind> out;
        for (const Call& call : calls)
            out.push_back(call.kind);
        return out;
    }
    int count(Kind kind) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.kind == kind;
        return n;
    }
    std::size_t waiting(Kind kind) const
    {
        auto it = m_held.find(kind);
        return it == m_held.end() ? 0 : it->second.size();
    }
    void release(Kind kind)
    {
        auto& queue = m_held[kind];
        if (queue.empty())
            return;
        auto next = queue.front();
        queue.pop_front();
        next.resume();
    }

    struct Held
    {
        NotesScript* script;
        Kind kind;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            script->m_held[kind].push_back(handle);
        }
        void await_resume() const noexcept { }
    };

    Text nextText(Kind kind)
    {
        auto& queue = texts[kind];
        if (queue.empty())
            return defaultText(kind);
        Text answer = queue.front();
        queue.pop_front();
        return answer;
    }
    static Text defaultText(Kind kind)
    {
        if (kind == Kind::topics)
            return topicsAnswer(QStringLiteral("Budget"));
        if (kind == Kind::main)
            return mainAnswer(QStringLiteral("Model title"), QStringLiteral("Ana asked Ben."));
        return QStringLiteral("- one\n- two");
    }

    static QString mainAnswer(const QString& title, const QString& summary)
    {
        const QJsonObject object { { QStringLiteral("title"), title },
            { QStringLiteral("summary"), summary },
            { QStringLiteral("actionItems"), QJsonArray { QStringLiteral("Ben: send it") } },
            { QStringLiteral("keyPoints"), QJsonArray { QStringLiteral("A point") } },
            { QStringLiteral("decisions"), QJsonArray {} },
            { QStringLiteral("openQuestions"), QJsonArray {} } };
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    static QString topicsAnswer(const QString& title)
    {
        const QJsonObject topic { { QStringLiteral("title"), title },
            { QStringLiteral("points"), QJsonArray { QStringLiteral("Ben spoke") } } };
        const QJsonObject object { { QStringLiteral("topics"), QJsonArray { topic } } };
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

private:
    std::map<Kind, std::deque<std::coroutine_handle<>>> m_held;
};

class ScriptedNotesClient final : public MeetingNotesClient
{
public:
    ScriptedNotesClient(NotesScript& script, Clock& clock)
        : MeetingNotesClient(
            QUrl(QStringLiteral("http://127.0.0.1:9")),
            [] { return std::optional(SecretBytes::fromUtf16(QStringLiteral("key"))); }, clock)
        , m_script(script)
    {
    }

    QCoro::Task<Result<QString>> notesPart(MeetingNotes::Part part,
        std::vector<Meeting::Segment> transcript, MyNotes, std::optional<QString> language,
        QStringList, QStringList people, int minutes, CancelToken cancel) override
    {
        using Kind = NotesScript::Kind;
        const Kind kind = part == MeetingNotes::Part::topics ? Kind::topics : Kind::main;
        m_script.calls.push_back({ kind, transcript, language, people, minutes, {}, {}, false });
        const std::size_t call = m_script.calls.size() - 1;
        if (m_script.hold[kind])
            co_await NotesScript::Held { &m_script, kind };
        if (cancel.isCancelled()) {
            m_script.calls[call].cancelled = true;
            co_return tl::make_unexpected(Error(Failure::of(Failure::Case::offline)));
        }
        co_return m_script.nextText(kind);
    }

    QCoro::Task<Result<MeetingNotes::Result>> reviewNotes(MeetingNotes::Result draft,
        std::vector<Meeting::Segment> transcript, std::optional<QString> language,
        CancelToken) override
    {
        using Kind = NotesScript::Kind;
        m_script.calls.push_back({ Kind::review, transcript, language, {}, 0, {}, draft, false });
        if (m_script.hold[Kind::review])
            co_await NotesScript::Held { &m_script, Kind::review };
        if (m_script.reviews.empty()) {
            MeetingNotes::Result reviewed = draft;
            reviewed.summary += QStringLiteral(" Reviewed.");
            co_return reviewed;
        }
        auto answer = m_script.reviews.front();
        m_script.reviews.pop_front();
        co_return answer;
    }

    QCoro::Task<Result<QString>> generateText(QString prompt, std::optional<QJsonObject>, double,
        QStringList, QString, CancelToken) override
    {
        using Kind = NotesScript::Kind;
        m_script.calls.push_back({ Kind::text, {}, {}, {}, 0, prompt, {}, false });
        if (m_script.hold[Kind::text])
            co_await NotesScript::Held { &m_script, Kind::text };
        co_return m_script.nextText(Kind::text);
    }

private:
    NotesScript& m_script;
};

class ScriptedClients final : public MeetingController::NotesClients
{
public:
    ScriptedClients(NotesScript& script, Clock& clock)
        : m_script(script)
        , m_clock(clock)
    {
    }
    std::unique_ptr<MeetingNotesClient> make() override
    {
        return std::make_unique<ScriptedNotesClient>(m_script, m_clock);
    }

private:
    NotesScript& m_script;
    Clock& m_clock;
};

// Records nothing; its clock is what the test sets.
class StillCapture final : public MeetingController::Capture
{
public:
    tl::expected<void, QString> start(bool) override
    {
        started = true;
        return {};
    }
    void stop() override { stopped = true; }
    float micLevel() const override { return 0; }
    float systemLevel() const override { return 0; }
    bool micZero() const override { return false; }
    bool systemZero() const override { return false; }
    bool micStale() const override { return false; }
    void reviveMicrophone() override { }
    bool systemAudioHeard() const override { return true; }
    bool capturingSystemAudio() const override { return true; }
    double elapsed() const override { return seconds; }
    qint64 samplePosition() const override { return qint64(seconds * 16000); }
    void setSystemListener(QPointer<LiveTranslator>) override { }

    double seconds = 0;
    bool started = false;
    bool stopped = false;
};

class StillCaptures final : public MeetingController::Captures
{
public:
    std::shared_ptr<MeetingController::Capture> make(const QString& folder) override
    {
        QDir().mkpath(folder);
        QFile mic(folder + QStringLiteral("/mic.raw"));
        (void)mic.open(QIODevice::WriteOnly);
        last = std::make_shared<StillCapture>();
        return last;
    }
    std::shared_ptr<StillCapture> last;
};

class Granted final : public MeetingController::MicrophoneAccess
{
public:
    QCoro::Task<bool> request() override { co_return true; }
};

qint64 pieceNumber(const QString& path)
{
    static const QRegularExpression number(QStringLiteral("piece-(\\d+)\\.m4a$"));
    return number.match(path).captured(1).toLongLong();
}

Meeting::Segment line(const QString& speaker, const QString& text, double start)
{
    return { speaker, text, start };
}

class MeetingWorkTest : public ::testing::Test
{
protected:
    using Event = MeetingController::Event;
    using Kind = NotesScript::Kind;
    using Failure = MeetingNotesClient::Failure;
    using FailureCase = MeetingNotesClient::Failure::Case;

    MeetingWorkTest()
        : store(root.path())
    {
        MeetingController::Services services;
        services.captures = captures;
        services.microphone = std::make_shared<Granted>();
        services.notesClients = std::make_shared<ScriptedClients>(script, clock);
        services.imports = imports;
        services.clock = &clock;
        services.meterIntervalMs = 0;
        services.pipelineSeams.clock = &clock;
        services.pipelineSeams.send
            = [this](QString audio, QString) -> QCoro::Task<MeetingNotesClient::Result<Segments>> {
            const qint64 piece = pieceNumber(audio);
            sent.push_back(piece);
            maxInFlight = std::max(maxInFlight, ++inFlight);
            if (holdSends)
                co_await HeldSend { this };
            --inFlight;
            if (auto failing = pieceFailures.find(piece); failing != pieceFailures.end())
                co_return tl::make_unexpected(MeetingNotesClient::Error(failing->second));
            co_return Segments { line(
                pieceSpeaker, QStringLiteral("words of piece ") + QString::number(piece), 1) };
        };
        services.pipelineSeams.encode
            = [](QString, qint64, qint64, QString destination,
                  bool) -> QCoro::Task<tl::expected<MeetingCapture::PieceAudio, QString>> {
            QFile file(destination);
            if (file.open(QIODevice::WriteOnly))
                file.write("audio");
            co_return MeetingCapture::PieceAudio { destination };
        };
        controller = std::make_unique<MeetingController>(store, std::move(services));
        QObject::connect(controller.get(), &MeetingControlling::happened,
            [this](const Event& event) { events.push_back(event); });
        // Recovery at launch runs first, over the empty store.
        QCoreApplication::processEvents();
    }

    ~MeetingWorkTest() override
    {
        controller.reset();
        // Detached work ends before the store goes.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // A stopped call recording of `pieces` pieces of 10 s, each waiting to be transcribed.
    QUuid recorded(int pieces, double duration = 600)
    {
        Meeting meeting(
            QUuid::createUuid(), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC), true);
        meeting.status = Meeting::Status::processing();
        meeting.pieceCount = pieces;
        meeting.duration = duration;
        EXPECT_TRUE(store.save(meeting));
        QFile mic(store.fileURL(meeting.id, QStringLiteral("mic.raw")));
        EXPECT_TRUE(mic.open(QIODevice::WriteOnly));
        std::vector<qint64> ends;
        for (int i = 1; i <= pieces; ++i)
            ends.push_back(qint64(i) * 10 * 16000);
        store.saveCuts(ends, meeting.id);
        return meeting.id;
    }

    // Turns the event loop and the fake clock until `done`.
    bool settle(const std::function<bool()>& done)
    {
        for (int round = 0; round < 4000 && !done(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!done() && clock.pendingSleepers() > 0)
                clock.advanceToNextSleeper();
        }
        return done();
    }

    Meeting stored(const QUuid& id) const { return store.load(id).value_or(Meeting {}); }

    int count(const QUuid& id, bool ready) const
    {
        int n = 0;
        for (const Event& event : events) {
            if (ready) {
                if (const auto* notes = std::get_if<Event::NotesReady>(&event.value))
                    n += notes->meeting == id;
            } else if (const auto* notes = std::get_if<Event::NotesFailed>(&event.value)) {
                n += notes->meeting == id;
            }
        }
        return n;
    }
    std::optional<QString> failedWith(const QUuid& id) const
    {
        for (const Event& event : events)
            if (const auto* notes = std::get_if<Event::NotesFailed>(&event.value))
                if (notes->meeting == id)
                    return notes->message;
        return std::nullopt;
    }
    bool finished(const QUuid& id) const
    {
        return count(id, true) + count(id, false) > 0 && !controller->reviewing().contains(id)
            && !controller->writingTopics().contains(id);
    }

    struct HeldSend
    {
        MeetingWorkTest* test;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            test->heldSends.push_back(handle);
        }
        void await_resume() const noexcept { }
    };
    void releaseSends()
    {
        auto held = std::exchange(heldSends, {});
        for (auto handle : held)
            handle.resume();
    }

    QTemporaryDir root;
    MeetingStore store;
    FakeClock clock;
    NotesScript script;
    std::shared_ptr<StillCaptures> captures = std::make_shared<StillCaptures>();
    std::shared_ptr<RecordingImportQueue> imports = std::make_shared<RecordingImportQueue>();
    std::map<qint64, Failure> pieceFailures;
    QString pieceSpeaker = QStringLiteral("Ana");
    std::vector<qint64> sent;
    bool holdSends = false;
    std::deque<std::coroutine_handle<>> heldSends;
    int inFlight = 0;
    int maxInFlight = 0;
    std::unique_ptr<MeetingController> controller;
    std::vector<Event> events;
};

} // namespace
} // namespace lumavert::test
