#pragma once

#include "base/CancelToken.h"
#include "base/TextModel.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lumavert {

// Fills the empty fields of the form another application shows from the user's own details,
// and takes the last fill back. Nothing is ever submitted. Main thread.
class AgentFormFilling : public QObject
{
    Q_OBJECT

public:
    // What a fill ended with. `progress`: the message tells how far it got ("Filled 2 of 4.
    // Nothing's been sent."); `stopped`: the user stopped it.
    struct Result
    {
        QString message;
        bool progress = false;
        bool stopped = false;
        bool operator==(const Result&) const = default;
    };

    // What an undo did; `notFront` when there was nothing to take back.
    struct Undo
    {
        int cleared = 0;
        int filled = 0;
        bool notFront = false;
        bool operator==(const Undo&) const = default;
    };

    using QObject::QObject;
    ~AgentFormFilling() override = default;

    // Fills the form of `pid` for the spoken request, telling its status line through
    // `labelChanged` and the fraction done through `progressChanged`; `stop` stops it between
    // fields.
    virtual QCoro::Task<Result> fill(
        qint32 pid, QString spoken, std::shared_ptr<TextModel> model, CancelToken stop)
        = 0;
    // Clears what the last fill typed, newest field first.
    virtual QCoro::Task<Undo> undoFill() = 0;

signals:
    void labelChanged(std::optional<QString> label);
    void progressChanged(std::optional<double> fraction);
};

} // namespace lumavert
