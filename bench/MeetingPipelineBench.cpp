// Stop to notes ready for an hour-long meeting in twelve pieces: every piece encoded from the
// raw tracks through the sandboxed encoder and sent, four at a time, to a fake Gemini server that
// answers at once; then the notes run (topics and main side by side, the merge, the review).
// Beside it, the floor: the twelve encodes alone, one after another.
//
// Run: build/default/bench/bench_MeetingPipelineBench [runs]

#include "bench/BenchStats.h"
#include "core/meetings/MeetingNotes.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingPipeline.h"
#include "core/meetings/MeetingStore.h"
#include "platform/Clock.h"
#include "platform/linux/BwrapMediaSandbox.h"
#include "tests/support/FakeGeminiServer.h"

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
#include <vector>

using namespace lumavert;
using Answer = test::FakeGeminiServer::Answer;

namespace {

using lumavert::bench::loadAverages;
using lumavert::bench::percentile;

constexpr int kPieces = 12;
constexpr qint64 kPieceSamples = 300LL * 16000;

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

// A voice-like track: a second of a gliding tone every three seconds; the two tracks take turns
// and share the pauses.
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

QCoro::Task<bool> notesRun(MeetingNotesClient& client, std::vector<Meeting::Segment> transcript)
{
    auto topics
        = client.notesPart(MeetingNotes::Part::topics, transcript, {}, std::nullopt, {}, {}, 60);
    auto main = co_await client.notesPart(
        MeetingNotes::Part::main, transcript, {}, std::nullopt, {}, {}, 60);
    if (!main || !MeetingNotes::parse(*main)) {
        std::fprintf(stderr, "MeetingPipelineBench: the main half failed: %s\n",
            main ? qUtf8Printable(*main)
                 : qUtf8Printable(main.error().failure ? main.error().failure->message()
                                                       : main.error().description));
        co_return false;
    }
    auto discussion = co_await topics;
    if (!discussion)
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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    auto sandbox = std::make_shared<BwrapMediaSandbox>();
    MediaSandbox::install(sandbox);

    QTemporaryDir root;
    const MeetingStore store(root.path());
    const QUuid id = QUuid::createUuid();
    const QString folder = store.folderURL(id);
    QDir().mkpath(folder);
    if (!writeTrack(QDir(folder).filePath(QStringLiteral("mic.raw")), 180, 0.0)
        || !writeTrack(QDir(folder).filePath(QStringLiteral("system.raw")), 140, 1.8)) {
        std::fprintf(stderr, "MeetingPipelineBench: the tracks could not be written\n");
        return 1;
    }
    std::vector<qint64> ends;
    for (int i = 1; i <= kPieces; ++i)
        ends.push_back(i * kPieceSamples);
    store.saveCuts(ends, id);

    test::FakeGeminiServer server;
    MeetingNotesClient client(
        server.endpoint(),
        [] { return std::optional(SecretBytes::fromUtf16(QStringLiteral("bench-key"))); },
        Clock::system());
    const QByteArray piece = generateAnswer(QStringLiteral(
        R"({"segments":[{"speaker":"You","text":"We ship on Friday.","start":"00:05"},)"
        R"({"speaker":"Speaker 1","text":"Then the docs go out Monday.","start":"00:40"}]})"));
    const QByteArray notes = generateAnswer(QStringLiteral(
        R"({"title":"Launch","summary":"We ship Friday.","actionItems":[{"owner":"You","task":"Ship"}],)"
        R"("keyPoints":["Friday"],"decisions":["Ship Friday"],"openQuestions":[],)"
        R"("topics":[{"title":"Dates","start":"00:05","points":["Friday"]}]})"));
    const QByteArray path = "/v1beta/models/gemini-3.8-flash:generateContent";

    std::vector<double> oursWall, oursCpu, floorWall, floorCpu;
    const std::string loadBefore = loadAverages();
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < kPieces; ++i) {
            QFile::remove(store.pieceJSONURL(id, i));
            QFile::remove(store.pieceAudioURL(id, i));
        }
        for (int i = 0; i < kPieces; ++i)
            server.enqueue(path, Answer::json(200, piece));
        for (int i = 0; i < 3; ++i)
            server.enqueue(path, Answer::json(200, notes));
        MeetingPipeline pipeline(
            id, store, &client, [] { return true; }, {}, {}, false);

        const double cpuBefore = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const auto summary = QCoro::waitFor(pipeline.finish(kPieces, 2, 4));
        const bool ready = QCoro::waitFor(notesRun(client, pipeline.transcriptSoFar(kPieces)));
        oursWall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        oursCpu.push_back(cpuSeconds() - cpuBefore);
        if (!summary.failedPieces.empty() || !ready) {
            std::fprintf(stderr,
                "MeetingPipelineBench: run %d failed (%zu pieces failed, %lld requests)\n", run,
                summary.failedPieces.size(), static_cast<long long>(server.requests().size()));
            return 1;
        }

        const double floorCpuBefore = cpuSeconds();
        const auto floorStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kPieces; ++i) {
            const QString destination = QDir(folder).filePath(QStringLiteral("floor.m4a"));
            if (!MeetingCapture::pieceAudio(*sandbox, folder, i * kPieceSamples,
                    (i + 1) * kPieceSamples, destination, false)) {
                std::fprintf(stderr, "MeetingPipelineBench: the floor's encode failed\n");
                return 1;
            }
        }
        floorWall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - floorStart).count());
        floorCpu.push_back(cpuSeconds() - floorCpuBefore);
    }

    std::printf("60 minutes in %d pieces of 300 s, %d runs, parallel 4, instant fake server\n",
        kPieces, runs);
    std::printf("load average before: %s, after: %s\n", loadBefore.c_str(), loadAverages().c_str());
    std::printf("%-52s %9s %9s\n", "", "p50", "p99");
    std::printf("%-52s %8.2fs %8.2fs\n", "stop -> notes ready, wall", percentile(oursWall, 0.5),
        percentile(oursWall, 0.99));
    std::printf("%-52s %8.2fs %8.2fs\n", "stop -> notes ready, CPU (with the encoder)",
        percentile(oursCpu, 0.5), percentile(oursCpu, 0.99));
    std::printf("%-52s %8.2fs %8.2fs\n", "floor: the 12 encodes alone, wall",
        percentile(floorWall, 0.5), percentile(floorWall, 0.99));
    std::printf("%-52s %8.2fs %8.2fs\n", "floor: the 12 encodes alone, CPU",
        percentile(floorCpu, 0.5), percentile(floorCpu, 0.99));
    return 0;
}
