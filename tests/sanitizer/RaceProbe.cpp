// A data race of our own, for the thread-sanitizer run to report through its suppressions: two
// threads write one int with nothing ordering them. The suppressions for Qt's own hand-overs must
// leave every form reported, the ones where our code runs inside Qt's machinery too:
// - threads: two plain threads;
// - qthread: a QThread and the main thread;
// - queued: a QThread and a queued call the main thread's event loop delivers;
// - continuation: a QThread and a future's continuation the main thread runs.
#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThread>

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
        QCoreApplication app(argc, argv);
        QThread* worker = QThread::create(bumpCounter);
        worker->start();
        QMetaObject::invokeMethod(
            &app,
            [worker] {
                bumpCounter();
                worker->wait();
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        QCoreApplication::exec();
        delete worker;
    } else if (std::strcmp(mode, "continuation") == 0) {
        // The worker bumps after it finishes the promise, so nothing orders the two bumps.
        QCoreApplication app(argc, argv);
        QPromise<void> promise;
        QThread* worker = QThread::create([&promise] {
            promise.start();
            promise.finish();
            bumpCounter();
        });
        promise.future().then(&app, [worker] {
            bumpCounter();
            worker->wait();
            QCoreApplication::quit();
        });
        worker->start();
        QCoreApplication::exec();
        delete worker;
    } else {
        std::fprintf(stderr, "usage: %s threads|qthread|queued|continuation\n", argv[0]);
        return 2;
    }
    std::printf("%d\n", counter);
    return 0;
}
