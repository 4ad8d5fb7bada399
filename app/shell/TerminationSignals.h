#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace lumavert {

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, a service manager stopping the program,
// Ctrl+C in a terminal) into a call on the main thread, so that they quit the application the
// ordinary way and its finishing work runs. One at a time per process; the signals' default
// actions come back when it goes.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(
        std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the handlers could not be put in place.
    bool isInstalled() const { return m_notifier != nullptr; }

    // A write to a pipe nobody reads any more fails instead of ending the process: a file
    // manager that launched us and went closes the pipe our log lines go to, before a second
    // launch has handed its files over. Programs we start get the default action back.
    static void surviveClosedOutput();

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace lumavert
