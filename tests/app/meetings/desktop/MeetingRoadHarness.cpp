// Plays the application's part in a meeting on the real desktop backends, for the desktop test
// that drives it as a separate process (so that it can be killed): the call detector on the
// sound server and the X desktop offers a call, the meeting controller records it with the
// real two-track capture, a timer cuts it every few seconds, pieces go to the model at the
// endpoint given, and the call's end stops it. Lines on standard output tell the test what
// happened; lines on standard input add the user's own notes or start a live translation.
//
//   harness --endpoint URL [--cut-every SECONDS] [--cuts COUNT] [--keep FOLDER]
//
// Without a call it only recovers what a killed run left, as the application does at launch.

#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingControllerServices.h"
#include "app/meetings/MeetingDetector.h"
#include "app/news/MeetingNewsServices.h"
#include "core/foundation/KeychainStore.h"
#include "core/meetings/MeetingStore.h"
#include "platform/AudioInput.h"
#include "platform/Clock.h"
#include "platform/MediaSandbox.h"
#include "platform/ProcessAudio.h"
#include "platform/SecretStore.h"
#include "platform/SystemAudioTap.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "platform/linux/BwrapMediaSandbox.h"
#include "platform/linux/PulseAudioInput.h"
#include "platform/linux/PulseConnection.h"
#include "platform/linux/PulseProcessAudio.h"
#include "platform/linux/PulseSystemAudio.h"
#include "platform/linux/X11Workspace.h"
#include "tests/support/RecordingImportQueue.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace lumavert;

namespace {

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The controller's captures, the last one kept for its sample position.
class KeptCaptures final : public MeetingController::Captures
{
public:
    std::shared_ptr<MeetingController::Capture> make(const QString& folder) override
    {
        last = m_real->make(folder);
        return last;
    }
    std::shared_ptr<MeetingController::Capture> last;

private:
    std::shared_ptr<MeetingController::Captures> m_real = MeetingControllerServices::captures();
};

void installBackends()
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    auto secrets = std::make_shared<FakeSecretStore>();
    SecretStore::install(secrets);
    (void)KeychainStore::save(QStringLiteral("AIzaHarness-meeting-road-key"));
    AudioInput::installFactory([] { return std::make_shared<PulseAudioInput>(); });
    // As the application wires them.
    const auto recording = PulseConnection::paced(PulseConnection::recordingPace);
    AudioInput::installRecordingFactory(
        [recording] { return std::make_shared<PulseAudioInput>(recording); });
    SystemAudio::install(std::make_shared<PulseSystemAudio>(recording));
    ProcessAudio::install(std::make_shared<PulseProcessAudio>());
    Workspace::install(std::make_shared<X11Workspace>());
    MediaSandbox::install(std::make_shared<BwrapMediaSandbox>());
}

void keepTracks(const QString& folder, const QString& keep)
{
    if (keep.isEmpty())
        return;
    QDir().mkpath(keep);
    for (const QString& name : { QStringLiteral("mic.raw"), QStringLiteral("system.raw") }) {
        QFile::remove(keep + u'/' + name);
        QFile::copy(folder + u'/' + name, keep + u'/' + name);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption(
        { QStringLiteral("endpoint"), QStringLiteral("model endpoint"), QStringLiteral("url") });
    options.addOption({ QStringLiteral("cut-every"), QStringLiteral("seconds between cuts"),
        QStringLiteral("seconds"), QStringLiteral("15") });
    options.addOption({ QStringLiteral("cuts"), QStringLiteral("cut this many times at most"),
        QStringLiteral("count"), QStringLiteral("0") });
    options.addOption({ QStringLiteral("keep"), QStringLiteral("copy the tracks here at the stop"),
        QStringLiteral("folder") });
    options.process(app);

    installBackends();
    UserDefaults::standard()->set(
        QStringLiteral("endpointOverride"), options.value(QStringLiteral("endpoint")));
    Clock& clock = Clock::system();
    const MeetingStore store;
    const MeetingNewsServices news = MeetingNewsServices::standIns();

    auto captures = std::make_shared<KeptCaptures>();
    MeetingController::Services services;
    services.captures = captures;
    services.microphone = MeetingControllerServices::grantedMicrophone();
    services.notesClients = MeetingControllerServices::geminiClients(clock);
    services.translations = MeetingControllerServices::translationConnections();
    services.card = news.card;
    services.calendar = news.calendar;
    services.imports = std::make_shared<RecordingImportQueue>(clock);
    services.clock = &clock;
    auto controller = std::make_shared<MeetingController>(store, services);

    MeetingDetector::Services detect;
    detect.audio = ProcessAudio::current();
    detect.workspace = Workspace::current();
    detect.defaults = UserDefaults::standard();
    detect.clock = std::shared_ptr<Clock>(&clock, [](Clock*) {});
    detect.controller = controller;
    detect.calendar = news.calendar;
    detect.ownPid = qint32(QCoreApplication::applicationPid());
    MeetingDetector detector(std::move(detect));
    controller->setDetector(&detector);
    detector.setInterval(MeetingDetector::recordingInterval);

    const double cutEvery = options.value(QStringLiteral("cut-every")).toDouble();
    const int mostCuts = options.value(QStringLiteral("cuts")).toInt();
    const QString keep = options.value(QStringLiteral("keep"));
    int cuts = 0;
    QTimer cutter;
    cutter.setInterval(int(cutEvery * 1000));
    QObject::connect(&cutter, &QTimer::timeout, [&] {
        const auto id = controller->recordingID();
        if (!id || !captures->last)
            return;
        if (const auto index = controller->cutPiece(*id, captures->last->samplePosition()))
            say(QStringLiteral("cut %1").arg(*index));
        if (++cuts == mostCuts)
            cutter.stop();
    });

    QObject::connect(&detector, &CallDetecting::suggestionChanged, [&] {
        const auto call = detector.suggestion();
        if (!call || controller->recordingID())
            return;
        say(QStringLiteral("offered ") + call->name);
        detector.clearSuggestion();
        controller->start();
    });
    std::optional<QUuid> announced;
    QObject::connect(controller.get(), &MeetingControlling::phaseChanged, [&] {
        if (const auto id = controller->recordingID(); id && id != announced) {
            announced = id;
            say(QStringLiteral("recording ") + id->toString(QUuid::WithoutBraces).toUpper());
            cuts = 0;
            cutter.start();
        }
    });
    QObject::connect(&detector, &MeetingDetector::recordedCallEnded, [&] {
        const auto id = controller->recordingID();
        if (!id)
            return;
        cutter.stop();
        say(QStringLiteral("call ended"));
        // The tracks go once the notes are written; the test reads them first.
        controller->stop();
        keepTracks(store.folderURL(*id), keep);
        say(QStringLiteral("stopped"));
    });
    // Done once the notes and both later halves (the discussion and the review) are in.
    QTimer settled;
    settled.setInterval(100);
    QObject::connect(&settled, &QTimer::timeout, [&] {
        if (controller->reviewing().isEmpty() && controller->writingTopics().isEmpty()) {
            settled.stop();
            say(QStringLiteral("done"));
            QCoreApplication::quit();
        }
    });
    QObject::connect(controller.get(), &MeetingControlling::happened,
        [&](const MeetingController::Event& event) {
            if (std::holds_alternative<MeetingController::Event::NotesReady>(event.value))
                settled.start();
            else if (const auto* failed
                = std::get_if<MeetingController::Event::NotesFailed>(&event.value))
                say(QStringLiteral("failed ") + failed->message);
            else if (const auto* failed
                = std::get_if<MeetingController::Event::StartFailed>(&event.value))
                say(QStringLiteral("failed ") + failed->message);
        });

    // "note <text>": a line of the user's own notes, timed on the recording; "translate <tag>":
    // the call translated live into that language, as the notepad starts it.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[1024];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, qsizetype(got));
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString text = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            const auto id = controller->recordingID();
            if (text.startsWith(QLatin1String("translate "))) {
                controller->startTranslation(text.mid(10));
                say(controller->translator().target() ? QStringLiteral("translating")
                                                      : QStringLiteral("not translating"));
                continue;
            }
            if (!text.startsWith(QLatin1String("note ")) || !id || !captures->last)
                continue;
            MyNotes notes = store.loadMyNotes(*id);
            notes.lines.push_back({ text.mid(5), captures->last->elapsed() });
            store.saveMyNotes(notes, *id);
            say(QStringLiteral("noted %1").arg(notes.lines.size()));
        }
    });

    say(QStringLiteral("listening"));
    return app.exec();
}
