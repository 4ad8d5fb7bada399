#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace lumavert {

// What the pill shows. Two states are equal when they are the same case with equal payloads.
class PillState
{
public:
    // Case order is the order the pill's cases are declared in.
    enum class Kind {
        listening,
        success,
        notice,
        error,
        meeting,
        suggestion,
        celebration,
        hidden,
        idleDot,
        processing,
        landing
    };

    static PillState listening(bool locked) { return PillState(Listening { locked }); }
    static PillState success(std::optional<int> words = std::nullopt)
    {
        return PillState(Success { words });
    }
    static PillState notice(QString text) { return PillState(Notice { std::move(text) }); }
    static PillState error(QString text) { return PillState(Error { std::move(text) }); }
    static PillState meeting(QDateTime since) { return PillState(Meeting { std::move(since) }); }
    // `app` is the display name of the call application.
    static PillState suggestion(QString app) { return PillState(Suggestion { std::move(app) }); }
    static PillState celebration(QString text, QString symbol)
    {
        return PillState(Celebration { std::move(text), std::move(symbol) });
    }
    static PillState hidden() { return PillState(Hidden {}); }
    static PillState idleDot() { return PillState(IdleDot {}); }
    static PillState processing() { return PillState(Processing {}); }
    static PillState landing() { return PillState(Landing {}); }

    PillState() = default; // idleDot

    Kind kind() const { return Kind(m_value.index()); }
    // listening, processing and landing.
    bool isActive() const;
    bool isListening() const { return kind() == Kind::listening; }

    // Payloads; empty or false for cases that do not carry them.
    bool locked() const;
    std::optional<int> words() const;
    // The message of notice, error and celebration; the application name of suggestion.
    QString text() const;
    QDateTime since() const;
    QString symbol() const;

    bool operator==(const PillState&) const = default;

private:
    struct Listening
    {
        bool locked = false;
        bool operator==(const Listening&) const = default;
    };
    struct Success
    {
        std::optional<int> words;
        bool operator==(const Success&) const = default;
    };
    struct Notice
    {
        QString text;
        bool operator==(const Notice&) const = default;
    };
    struct Error
    {
        QString text;
        bool operator==(const Error&) const = default;
    };
    struct Meeting
    {
        QDateTime since;
        bool operator==(const Meeting&) const = default;
    };
    struct Suggestion
    {
        QString app;
        bool operator==(const Suggestion&) const = default;
    };
    struct Celebration
    {
        QString text;
        QString symbol;
        bool operator==(const Celebration&) const = default;
    };
    struct Hidden
    {
        bool operator==(const Hidden&) const = default;
    };
    struct IdleDot
    {
        bool operator==(const IdleDot&) const = default;
    };
    struct Processing
    {
        bool operator==(const Processing&) const = default;
    };
    struct Landing
    {
        bool operator==(const Landing&) const = default;
    };
    using Value = std::variant<Listening, Success, Notice, Error, Meeting, Suggestion, Celebration,
        Hidden, IdleDot, Processing, Landing>;

    template<typename T>
    explicit PillState(T value)
        : m_value(std::move(value))
    {
    }

    Value m_value { IdleDot {} };
};

} // namespace lumavert
