#pragma once

#include <QString>

namespace lumavert {

// The answer of the finishing step: the finished text, or a short reason why there is none
// ("rejected", or the model error's description).
struct FinishResult
{
    enum class Kind { finished, failed };

    Kind kind = Kind::failed;
    QString text;

    static FinishResult finished(QString text) { return { Kind::finished, std::move(text) }; }
    static FinishResult failed(QString reason) { return { Kind::failed, std::move(reason) }; }

    bool isFinished() const { return kind == Kind::finished; }

    bool operator==(const FinishResult&) const = default;
};

} // namespace lumavert
