#pragma once

#include <QObject>

class QSocketNotifier;

namespace lumavert {

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, a service manager stopping the program,
// Ctrl+C in a terminal) into a Qt signal on the main thread, so that they quit the application the
// ordinary way and its finishing work runs. One at a time per process; the signals' default
// actions come back when it goes.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the handlers could not be put in place.
    bool isInstalled() const { return m_notifier != nullptr; }

    // A write to a pipe nobody reads any more fails instead of ending the process: a file
    // manager that launched us and went closes the pipe our log lines go to, before a second
    // launch has handed its files over. Programs we start get the default action back.
    static void surviveClosedOutput();

signals:
    void received(int signal);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace lumavert
