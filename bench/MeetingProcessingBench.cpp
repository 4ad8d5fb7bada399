// Stop to notes ready for an hour-long meeting in twelve pieces, through the meeting
// controller's processing: every piece encoded from the raw tracks by the sandboxed encoder and
// sent, four at a time, to a fake Gemini server that answers at once; then the names, the two
// halves of the notes and the review. Beside it, in the same run, the reference: the same
// pipeline and notes requests driven directly, without the controller.
//
// Run: build/default/bench/bench_MeetingProcessingBench [runs]

#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingController.h"
#include "core/meetings/MeetingNotes.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingPipeline.h"
#include "core/meetings/MeetingStore.h"
#include "platform/Clock.h"
#include "platform/linux/BwrapMediaSandbox.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/RecordingImportQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace lumavert;
using Answer = test::FakeGeminiServer::Answer;

namespace {

constexpr int kPieces = 12;
constexpr qint64 kPieceSamples = 300LL * 16000;

double percentile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(std::ceil(q * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

std::string loadAverage()
{
    double load[3] = {};
    if (getloadavg(load, 3) != 3)
        return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

double cpuSeconds()
{
    double total = 0;
    for (const int who : { RUSAGE_SELF, RUSAGE_CHILDREN }) {
        rusage usage {};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// A voice-like track: a second of a gliding tone every three seconds; the two tracks take turns.
bool writeTrack(const QString& path, double pitch, double phase)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 total = kPieces * kPieceSamples;
    QByteArray block;
    for (qint64 first = 0; first < total; first += 16000) {
        block.resize(2 * 16000);
        for (qint64 i = 0; i < 16000; ++i) {
            const double t = double(first + i) / 16000.0;
            const double within = std::fmod(t + phase, 3.0);
            const double burst = within < 1.0 ? 0.3 : 0.0;
            const double value
                = burst * std::sin(2 * M_PI * (pitch + 40 * std::sin(t)) * t) * 32767.0;
            const auto sample = qint16(value);
            block[2 * i] = char(sample & 0xff);
            block[2 * i + 1] = char((sample >> 8) & 0xff);
        }
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

QByteArray generateAnswer(const QString& text)
{
    const QJsonObject answer { { QStringLiteral("candidates"),
        QJsonArray { QJsonObject { { QStringLiteral("content"),
            QJsonObject { { QStringLiteral("parts"),
                QJsonArray { QJsonObject { { QStringLiteral("text"), text } } } } } } } } } };
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// Every request of a run answered at once: pieces first, then notes for everything else.
class InstantServer
{
public:
    InstantServer()
    {
        const QByteArray piece = generateAnswer(QStringLiteral(
            R"({"segments":[{"speaker":"You","text":"We ship on Friday.","start":"00:05"},)"
            R"({"speaker":"Ana","text":"Then the docs go out Monday.","start":"00:40"}]})"));
        const QByteArray notes = generateAnswer(QStringLiteral(
            R"({"title":"Launch","summary":"We ship Friday.","actionItems":["You: ship"],)"
            R"("keyPoints":["Friday"],"decisions":["Ship Friday"],"openQuestions":[],)"
            R"("topics":[{"title":"Dates","start":"00:05","points":["Friday"]}]})"));
        const QByteArray path = "/v1beta/models/gemini-3.8-flash:generateContent";
        for (int i = 0; i < kPieces; ++i)
            server.enqueue(path, Answer::json(200, piece));
        for (int i = 0; i < 3; ++i)
            server.enqueue(path, Answer::json(200, notes));
    }
    test::FakeGeminiServer server;
};

class BenchClients final : public MeetingController::NotesClients
{
public:
    std::unique_ptr<MeetingNotesClient> make() override
    {
        return std::make_unique<MeetingNotesClient>(
            endpoint,
            [] { return std::optional(SecretBytes::fromUtf16(QStringLiteral("bench-key"))); },
            Clock::system());
    }
    QUrl endpoint;
};

class Unused final : public MeetingController::Captures
{
public:
    std::shared_ptr<MeetingController::Capture> make(const QString&) override { return nullptr; }
};

class NoMicrophone final : public MeetingController::MicrophoneAccess
{
public:
    QCoro::Task<bool> request() override { co_return false; }
};

// A stopped hour of call audio in twelve pieces, as `stop` leaves it.
bool prepare(const MeetingStore& store, const QUuid& id)
{
    Meeting meeting(id, QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC), true);
    meeting.status = Meeting::Status::processing();
    meeting.duration = 3600;
    meeting.pieceCount = kPieces;
    if (!store.save(meeting))
        return false;
    const QString folder = store.folderURL(id);
    for (int i = 0; i < kPieces; ++i) {
        QFile::remove(store.pieceJSONURL(id, i));
        QFile::remove(store.pieceAudioURL(id, i));
    }
    std::vector<qint64> ends;
    for (int i = 1; i <= kPieces; ++i)
        ends.push_back(i * kPieceSamples);
    store.saveCuts(ends, id);
    return writeTrack(QDir(folder).filePath(QStringLiteral("mic.raw")), 180, 0.0)
        && writeTrack(QDir(folder).filePath(QStringLiteral("system.raw")), 140, 1.8);
}

QCoro::Task<bool> reference(MeetingNotesClient& client, const MeetingStore& store, QUuid id)
{
    MeetingPipeline pipeline(
        id, store, &client, [] { return true; }, {}, {}, false);
    const auto summary = co_await pipeline.finish(kPieces, 2, 4);
    if (!summary.failedPieces.empty())
        co_return false;
    const auto transcript = pipeline.transcriptSoFar(kPieces);
    auto topics
        = client.notesPart(MeetingNotes::Part::topics, transcript, {}, std::nullopt, {}, {}, 60);
    auto main = co_await client.notesPart(
        MeetingNotes::Part::main, transcript, {}, std::nullopt, {}, {}, 60);
    auto discussion = co_await topics;
    if (!main || !discussion)
        co_return false;
    const auto merged = MeetingNotes::mergeSplitAnswers(*main, *discussion);
    const auto first = merged ? MeetingNotes::parse(*merged) : std::nullopt;
    if (!first)
        co_return false;
    auto reviewed = co_await client.reviewNotes(*first, transcript, std::nullopt);
    co_return reviewed.has_value();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    MediaSandbox::install(std::make_shared<BwrapMediaSandbox>());

    QTemporaryDir root;
    const MeetingStore store(root.path());
    auto clients = std::make_shared<BenchClients>();
    MeetingController::Services services;
    services.captures = std::make_shared<Unused>();
    services.microphone = std::make_shared<NoMicrophone>();
    services.notesClients = clients;
    services.imports = std::make_shared<RecordingImportQueue>();
    services.meterIntervalMs = 0;
    MeetingController controller(store, services);
    bool ready = false;
    bool failed = false;
    QObject::connect(
        &controller, &MeetingController::happened, [&](const MeetingController::Event& event) {
            ready = ready
                || std::holds_alternative<MeetingController::Event::NotesReady>(event.value);
            failed = failed
                || std::holds_alternative<MeetingController::Event::NotesFailed>(event.value);
        });
    QCoreApplication::processEvents();

    std::vector<double> oursWall, oursCpu, refWall, refCpu;
    const std::string loadBefore = loadAverage();
    for (int run = 0; run < runs; ++run) {
        const QUuid id = QUuid::createUuid();
        if (!prepare(store, id)) {
            std::fprintf(stderr, "MeetingProcessingBench: the meeting could not be written\n");
            return 1;
        }
        {
            InstantServer instant;
            clients->endpoint = instant.server.endpoint();
            ready = failed = false;
            const double cpuBefore = cpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            controller.processMeeting(id);
            while (!failed
                && !(ready && controller.reviewing().isEmpty()
                    && controller.writingTopics().isEmpty()))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            oursWall.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            oursCpu.push_back(cpuSeconds() - cpuBefore);
            if (failed) {
                std::fprintf(stderr, "MeetingProcessingBench: run %d failed\n", run);
                return 1;
            }
        }
        const QUuid again = QUuid::createUuid();
        if (!prepare(store, again)) {
            std::fprintf(stderr, "MeetingProcessingBench: the meeting could not be written\n");
            return 1;
        }
        InstantServer instant;
        MeetingNotesClient client(
            instant.server.endpoint(),
            [] { return std::optional(SecretBytes::fromUtf16(QStringLiteral("bench-key"))); },
            Clock::system());
        const double cpuBefore = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const bool done = QCoro::waitFor(reference(client, store, again));
        refWall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        refCpu.push_back(cpuSeconds() - cpuBefore);
        if (!done) {
            std::fprintf(stderr, "MeetingProcessingBench: reference run %d failed\n", run);
            return 1;
        }
    }

    std::printf("60 minutes in %d pieces of 300 s, %d runs, instant fake server\n", kPieces, runs);
    std::printf("load average before: %s, after: %s\n", loadBefore.c_str(), loadAverage().c_str());
    std::printf("%-56s %9s %9s\n", "", "p50", "p99");
    std::printf("%-56s %8.2fs %8.2fs\n", "controller: stop -> notes reviewed, wall",
        percentile(oursWall, 0.5), percentile(oursWall, 0.99));
    std::printf("%-56s %8.2fs %8.2fs\n", "controller: stop -> notes reviewed, CPU",
        percentile(oursCpu, 0.5), percentile(oursCpu, 0.99));
    std::printf("%-56s %8.2fs %8.2fs\n", "reference: pipeline and notes alone, wall",
        percentile(refWall, 0.5), percentile(refWall, 0.99));
    std::printf("%-56s %8.2fs %8.2fs\n", "reference: pipeline and notes alone, CPU",
        percentile(refCpu, 0.5), percentile(refCpu, 0.99));
    return 0;
}
