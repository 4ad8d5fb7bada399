// A data race of our own, for the thread-sanitizer run to report through its suppressions: two
// threads write one int with nothing ordering them, either two plain threads or a QThread and the
// main thread. The suppressions for Qt's own hand-overs must leave both reported.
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
    if (argc == 2 && std::strcmp(argv[1], "threads") == 0) {
        std::thread first(bumpCounter);
        std::thread second(bumpCounter);
        first.join();
        second.join();
    } else if (argc == 2 && std::strcmp(argv[1], "qthread") == 0) {
        QThread* worker = QThread::create(bumpCounter);
        worker->start();
        bumpCounter();
        worker->wait();
        delete worker;
    } else {
        std::fprintf(stderr, "usage: %s threads|qthread\n", argv[0]);
        return 2;
    }
    std::printf("%d\n", counter);
    return 0;
}
