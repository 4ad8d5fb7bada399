// A data race of our own, for the thread-sanitizer run to report through its suppressions: two
// threads write one int with nothing ordering them. The suppressions for Qt's and GLib's own
// hand-overs must leave every form reported, the ones where our code runs inside their machinery
// too:
// - threads: two plain threads;
// - qthread: a QThread and the main thread;
// - queued: a QThread and a queued call the main thread's event loop delivers;
// - continuation: a QThread and a future's continuation the main thread runs;
// - slot: a QThread, and the functor slot its queued signal runs on the main thread;
// - glib: a QThread and a GLib idle callback the main thread's event loop dispatches.
#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

int counter = 0;

void bumpCounter()
{
    for (int i = 0; i < 1000; ++i)
        ++counter;
}

// Emits from whichever thread calls `ping`; its receiver lives on the main thread.
class Pinger : public QObject
{
    Q_OBJECT
public:
    Q_SIGNAL void ping();
};

// Runs the main thread's event loop while the worker `arrange` makes runs, until the main
// thread's bump calls finishOnMain, which joins the worker and quits the loop.
template<typename Arrange> void raceOnMainLoop(int argc, char** argv, Arrange arrange)
{
    QCoreApplication app(argc, argv);
    QThread* worker = arrange(app);
    worker->start();
    QCoreApplication::exec();
    delete worker;
}

void finishOnMain(QThread* worker)
{
    worker->wait();
    QCoreApplication::quit();
}

gboolean bumpFromIdle(gpointer worker)
{
    bumpCounter();
    finishOnMain(static_cast<QThread*>(worker));
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc == 2 ? argv[1] : "";
    if (std::strcmp(mode, "threads") == 0) {
        std::thread first(bumpCounter);
        std::thread second(bumpCounter);
        first.join();
        second.join();
    } else if (std::strcmp(mode, "qthread") == 0) {
        QThread* worker = QThread::create(bumpCounter);
        worker->start();
        bumpCounter();
        worker->wait();
        delete worker;
    } else if (std::strcmp(mode, "queued") == 0) {
        raceOnMainLoop(argc, argv, [](QCoreApplication& app) {
            QThread* worker = QThread::create(bumpCounter);
            QMetaObject::invokeMethod(
                &app,
                [worker] {
                    bumpCounter();
                    finishOnMain(worker);
                },
                Qt::QueuedConnection);
            return worker;
        });
    } else if (std::strcmp(mode, "continuation") == 0) {
        // The worker bumps after it finishes the promise, so nothing orders the two bumps.
        QPromise<void> promise;
        raceOnMainLoop(argc, argv, [&promise](QCoreApplication& app) {
            QThread* worker = QThread::create([&promise] {
                promise.start();
                promise.finish();
                bumpCounter();
            });
            promise.future().then(&app, [worker] {
                bumpCounter();
                finishOnMain(worker);
            });
            return worker;
        });
    } else if (std::strcmp(mode, "slot") == 0) {
        Pinger pinger;
        raceOnMainLoop(argc, argv, [&pinger](QCoreApplication& app) {
            QThread* worker = QThread::create([&pinger] {
                emit pinger.ping();
                bumpCounter();
            });
            QObject::connect(
                &pinger, &Pinger::ping, &app,
                [worker] {
                    bumpCounter();
                    finishOnMain(worker);
                },
                Qt::QueuedConnection);
            return worker;
        });
    } else if (std::strcmp(mode, "glib") == 0) {
        raceOnMainLoop(argc, argv, [](QCoreApplication&) {
            QThread* worker = QThread::create(bumpCounter);
            g_idle_add(bumpFromIdle, worker);
            return worker;
        });
    } else {
        std::fprintf(stderr,
            "usage: %s "
            "threads|qthread|queued|continuation|slot|glib\n",
            argv[0]);
        return 2;
    }
    std::printf("%d\n", counter);
    return 0;
}

#include "RaceProbe.moc"
