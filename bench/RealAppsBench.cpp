// Key-up to text in each application of the real-application matrix (GTK 3 and 4 editors, a
// Qt 5 and a Qt 6 one, a terminal, both browsers' fields), with an instant fake server: the
// road each took (accessibility or paste) and the paste road's cost beside the other. Run under
// scripts/desktop-session with openbox available; the first argument is the rounds per
// application (5), the second, when given, a part of the names of the applications to run, the
// third a folder for each application's log.

#include "bench/BenchStats.h"
#include "core/foundation/KeychainStore.h"
#include "platform/SecretStore.h"
#include "platform/linux/LibsecretSecretStore.h"
#include "tests/app/whole/RealAppTarget.h"
#include "tests/app/whole/WholeApp.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XTestKey.h"

#include <QApplication>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>

#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace lumavert;
using namespace lumavert::test;
using lumavert::bench::loadAverage;
using lumavert::bench::loadAverages;
using lumavert::bench::monotonicMs;
using lumavert::bench::percentile;
using lumavert::bench::stampOf;

namespace {

const QString kSpoken = QStringLiteral("Every word lands here.");

struct Figures
{
    std::vector<double> keyUpToText;
    // Key-up to the insertion's start, the accessibility attempt (to its text in the field or
    // to the paste posted), and the paste posted to the target's read of it.
    std::vector<double> untilInserting;
    std::vector<double> accessibilityAttempt;
    std::vector<double> pasteRead;
    int accessibility = 0;
    int pasted = 0;
    int failed = 0;
};

// One application: a fresh home and launch, `rounds` dictations into it; the application's log
// is written into `logs` when it is given.
Figures measure(const RealApp& target, const QString& speech, int rounds, const QString& logs)
{
    Figures figures;
    AppHome home;
    FakeGeminiServer server;
    for (int i = 0; i < rounds; ++i)
        server.enqueue("/v1beta/interactions",
            FakeGeminiServer::Answer::json(200, interactionAnswer(kSpoken)));
    home.set(QStringLiteral("endpointOverride"), server.endpoint().toString());
    home.set(QStringLiteral("hotkeyKey"), QStringLiteral("rightControl"));
    home.set(QStringLiteral("writingMode"), QStringLiteral("exact"));
    home.set(QStringLiteral("liveTranscription"), false);
    home.set(QStringLiteral("hasCompletedOnboarding"), true);
    RealAppTarget app(target, home.root() + QStringLiteral("/target"));
    QString error;
    if (!app.isInstalled() || !app.start(error)) {
        fprintf(stderr, "%s: %s\n", target.name,
            app.isInstalled() ? qPrintable(error) : "not installed");
        return figures;
    }
    LumavertProcess lumavert(home, { QStringLiteral("--login-item") });
    if (!lumavert.waitUntilReady(60000)) {
        fprintf(stderr, "%s: the application did not come up\n", target.name);
        return figures;
    }
    XTestKey key(XK_Control_R);
    for (int round = 0; round < rounds; ++round) {
        spinUntil([] { return false; }, 300);
        const qsizetype from = lumavert.log().size();
        key.set(true);
        if (!lumavert.waitForLog(QStringLiteral("first buffer: "), 20000, from)) {
            key.set(false);
            ++figures.failed;
            continue;
        }
        runProgram(QStringLiteral("paplay"),
            { QStringLiteral("-d"), QStringLiteral("lumavert_null"), speech });
        spinUntil([] { return false; }, 300);
        const auto keyUp = std::chrono::steady_clock::now();
        key.set(false);
        // The insertion's end counts once the target read the paste or its value changed.
        if (!lumavert.waitForLog(QStringLiteral("state → done(inserted)"), 20000, from)) {
            ++figures.failed;
            continue;
        }
        const QString log = lumavert.log();
        const auto done = stampOf(log, QStringLiteral("state → done(inserted)"), from);
        if (done)
            figures.keyUpToText.push_back(std::max(0.0, *done - monotonicMs(keyUp)));
        const auto inserting = stampOf(log, QStringLiteral("state → inserting"), from);
        const auto landed = stampOf(log, QStringLiteral("inserted via AX"), from);
        const auto posted = stampOf(log, QStringLiteral("Ctrl+V posted"), from);
        if (inserting) {
            figures.untilInserting.push_back(std::max(0.0, *inserting - monotonicMs(keyUp)));
            if (const auto attemptEnd = landed ? landed : posted)
                figures.accessibilityAttempt.push_back(std::max(0.0, *attemptEnd - *inserting));
        }
        if (posted && done)
            figures.pasteRead.push_back(std::max(0.0, *done - *posted));
        if (log.indexOf(QStringLiteral("inserted via AX"), from) >= 0)
            ++figures.accessibility;
        else
            ++figures.pasted;
    }
    lumavert.quit();
    if (!logs.isEmpty()) {
        QFile file(logs + QLatin1Char('/') + QLatin1String(target.name) + QStringLiteral(".log"));
        if (file.open(QIODevice::WriteOnly))
            file.write(lumavert.log().toUtf8());
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        fprintf(stderr, "needs a desktop session: scripts/desktop-session %s\n", argv[0]);
        return 1;
    }
    QApplication qtApp(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString logs = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    AppHome scratch;
    const QString speech = scratch.root() + QStringLiteral("/speech.wav");
    if (!runProgram(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), speech, kSpoken })
        || !runProgram(QStringLiteral("pactl"),
            { QStringLiteral("set-default-source"), QStringLiteral("lumavert_mic") })) {
        fprintf(stderr, "needs espeak-ng and the session's lumavert_mic source\n");
        return 1;
    }
    QProcess keepAlive;
    keepAlive.start(QStringLiteral("pacat"),
        { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    SecretStore::install(std::make_shared<LibsecretSecretStore>());
    if (!KeychainStore::save(kCanaryKey)) {
        fprintf(stderr, "the session's keyring refused the key\n");
        return 1;
    }
    // Accessibility on, as a dictation app's user has it; a window manager keeps the focus.
    // Sent without waiting for its reply, the call is lost while the bus starts the service.
    QProcess::execute(QStringLiteral("dbus-send"),
        { "--session", "--print-reply", "--dest=org.a11y.Bus", "--type=method_call",
            "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
            "string:IsEnabled", "variant:boolean:true" });
    WindowManager windowManager;
    if (!windowManager.isReady())
        fprintf(stderr, "no window manager (openbox): focus is not kept\n");
    // Each line stamped with the monotonic clock.
    qputenv("QT_MESSAGE_PATTERN", "%{time boot} %{if-category}%{category}: %{endif}%{message}");

    printf("key-up to text per application, %d rounds each, instant fake server (load %s)\n",
        rounds, loadAverages().c_str());
    printf("(stages, p50: key-up to the insertion's start | the accessibility attempt, to the "
           "text or to the paste posted | the paste posted to the target's read)\n");
    printf("%-26s %8s %8s %6s %6s %6s %8s %8s %8s %6s\n", "application", "p50 ms", "p99 ms", "AX",
        "paste", "failed", "to ins.", "attempt", "read", "load");
    for (const RealApp& target : realApps()) {
        if (!QString::fromLatin1(target.name).contains(only, Qt::CaseInsensitive))
            continue;
        const Figures figures = measure(target, speech, rounds, logs);
        const auto p50
            = [](const std::vector<double>& ms) { return ms.empty() ? -1.0 : percentile(ms, 0.5); };
        printf("%-26s %8.1f %8.1f %6d %6d %6d %8.1f %8.1f %8.1f %6.1f\n", target.name,
            percentile(figures.keyUpToText, 0.5), percentile(figures.keyUpToText, 0.99),
            figures.accessibility, figures.pasted, figures.failed, p50(figures.untilInserting),
            p50(figures.accessibilityAttempt), p50(figures.pasteRead), loadAverage());
        fflush(stdout);
    }
    printf("(load at the end %s)\n", loadAverages().c_str());
    KeychainStore::deleteKey(false);
    keepAlive.kill();
    keepAlive.waitForFinished();
    return 0;
}
