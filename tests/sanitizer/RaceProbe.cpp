// A data race of our own, for the thread-sanitizer run to report through its suppressions: two
// threads write one int with nothing ordering them. The suppressions for Qt's and GLib's own
// hand-overs must leave every form reported, the ones where our code runs inside their machinery
// too:
// - threads: two plain threads;
// - qthread: a QThread and the main thread;
// - queued: a QThread and a queued call the main thread's event loop delivers;
// - continuation: a QThread and a future's continuation the main thread runs;
// - slot: a QThread, and the functor slot its queued signal runs on the main thread;
// - glib: a QThread and a GLib idle callback the main thread's event loop dispatches;
// - task: a QtConcurrent task and the main thread;
// - posted: a QThread and a posted std::function the main thread's event loop runs;
// - atonce: a QThread and a functor invokeMethod runs at once on the main thread;
// - member: a QThread and a member function queued to the main thread by its pointer;
// - argument: a QThread, and the member slot its queued signal with an argument runs;
// - nocontext: the main thread and a future's continuation given no context, which runs on the
//   finishing thread;
// - pool, post: our own hand-overs, which order only what came before them: a task runInPool
//   runs and the main thread after it started it; a QThread after it posted work with postTo.
// The handed_* forms order every access through those same hand-overs and must give no report:
// - handed_pool: the main thread, a runInPool task, and the main thread on its result;
// - handed_post: a QThread and the work it posts to the main thread after;
// - handed_wait: the main thread, work it runs on a QThread with runOnAndWait, and itself after.
// - handed_end: a QThread marked with markEnd, and the main thread after waitForEnd.
#include "base/HandOver.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QtConcurrent>

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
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
    Q_SIGNAL void pingWith(int times);
};

// Receives on the main thread what a worker queues to it by member pointer.
class Bumper : public QObject
{
    Q_OBJECT
public:
    QThread* worker = nullptr;
    void bump();
    void bumpTimes(int times);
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

// Quits once exec runs, even when called before it.
void quitSoon()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void finishOnMain(QThread* worker)
{
    worker->wait();
    QCoreApplication::quit();
}

void Bumper::bump()
{
    bumpCounter();
    finishOnMain(worker);
}

void Bumper::bumpTimes(int times)
{
    for (int i = 0; i < times; ++i)
        bump();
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
    } else if (std::strcmp(mode, "task") == 0) {
        QFuture<void> task = QtConcurrent::run(bumpCounter);
        bumpCounter();
        task.waitForFinished();
    } else if (std::strcmp(mode, "posted") == 0) {
        raceOnMainLoop(argc, argv, [](QCoreApplication& app) {
            QThread* worker = QThread::create(bumpCounter);
            const std::function<void()> work = [worker] {
                bumpCounter();
                finishOnMain(worker);
            };
            QMetaObject::invokeMethod(&app, work, Qt::QueuedConnection);
            return worker;
        });
    } else if (std::strcmp(mode, "atonce") == 0) {
        QCoreApplication app(argc, argv);
        QThread* worker = QThread::create(bumpCounter);
        worker->start();
        QMetaObject::invokeMethod(&app, [] { bumpCounter(); });
        worker->wait();
        delete worker;
    } else if (std::strcmp(mode, "member") == 0 || std::strcmp(mode, "argument") == 0) {
        const bool withArgument = std::strcmp(mode, "argument") == 0;
        Bumper bumper;
        Pinger pinger;
        raceOnMainLoop(argc, argv, [&, withArgument](QCoreApplication&) {
            QObject::connect(
                &pinger, &Pinger::pingWith, &bumper, &Bumper::bumpTimes, Qt::QueuedConnection);
            bumper.worker = QThread::create([&bumper, &pinger, withArgument] {
                if (withArgument)
                    emit pinger.pingWith(1);
                else
                    QMetaObject::invokeMethod(&bumper, &Bumper::bump, Qt::QueuedConnection);
                bumpCounter();
            });
            return bumper.worker;
        });
    } else if (std::strcmp(mode, "nocontext") == 0) {
        QPromise<void> promise;
        QFuture<void> after = promise.future().then([] { bumpCounter(); });
        std::thread finisher([&promise] {
            promise.start();
            promise.finish();
        });
        bumpCounter();
        finisher.join();
        after.waitForFinished();
    } else if (std::strcmp(mode, "pool") == 0) {
        QCoreApplication app(argc, argv);
        lumavert::runInPool(bumpCounter).then(&app, [] { quitSoon(); });
        bumpCounter();
        QCoreApplication::exec();
    } else if (std::strcmp(mode, "post") == 0) {
        raceOnMainLoop(argc, argv, [](QCoreApplication& app) {
            static QThread* worker = nullptr;
            worker = QThread::create([&app] {
                lumavert::postTo(&app, [] {
                    bumpCounter();
                    finishOnMain(worker);
                });
                bumpCounter();
            });
            return worker;
        });
    } else if (std::strcmp(mode, "handed_pool") == 0) {
        QCoreApplication app(argc, argv);
        bumpCounter();
        lumavert::runInPool([] {
            bumpCounter();
            return counter;
        }).then(&app, [](int seen) {
            counter += seen;
            quitSoon();
        });
        QCoreApplication::exec();
    } else if (std::strcmp(mode, "handed_post") == 0) {
        raceOnMainLoop(argc, argv, [](QCoreApplication& app) {
            static QThread* worker = nullptr;
            worker = QThread::create([&app] {
                bumpCounter();
                lumavert::postTo(&app, [] {
                    bumpCounter();
                    finishOnMain(worker);
                });
            });
            return worker;
        });
    } else if (std::strcmp(mode, "handed_wait") == 0) {
        QCoreApplication app(argc, argv);
        QThread worker;
        QObject context;
        context.moveToThread(&worker);
        worker.start();
        bumpCounter();
        lumavert::runOnAndWait(&context, bumpCounter);
        bumpCounter();
        worker.quit();
        worker.wait();
    } else if (std::strcmp(mode, "handed_end") == 0) {
        QCoreApplication app(argc, argv);
        std::unique_ptr<QThread> worker(QThread::create(bumpCounter));
        lumavert::markEnd(worker.get());
        worker->start();
        lumavert::waitForEnd(worker.get());
        bumpCounter();
    } else {
        std::fprintf(stderr,
            "usage: %s "
            "threads|qthread|queued|continuation|slot|glib|task|posted|atonce|member|argument|"
            "nocontext|pool|post|handed_pool|handed_post|handed_wait\n",
            argv[0]);
        return 2;
    }
    std::printf("%d\n", counter);
    return 0;
}

#include "RaceProbe.moc"
