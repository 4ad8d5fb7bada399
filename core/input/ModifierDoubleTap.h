#pragma once

#include <variant>

namespace lumavert {

// Two quick taps of one modifier key: a first press held at most 0.3 s, a second press beginning
// at most 0.35 s after the first release and held at most 0.3 s. All bounds are inclusive.
struct ModifierDoubleTap
{
    struct Input
    {
        struct Down
        {
            double at = 0;
            bool operator==(const Down&) const = default;
        };
        struct Up
        {
            double at = 0;
            bool operator==(const Up&) const = default;
        };
        // Anything else happened on the keyboard.
        struct Interrupted
        {
            bool operator==(const Interrupted&) const = default;
        };
        using Value = std::variant<Down, Up, Interrupted>;

        static Value down(double at) { return Down { at }; }
        static Value up(double at) { return Up { at }; }
        static Value interrupted() { return Interrupted {}; }
    };

    static constexpr double maxPress = 0.3;
    static constexpr double maxGap = 0.35;

    // True exactly when this input completed a double tap.
    bool handle(const Input::Value& input);
    void setIdle() { m_phase = Idle {}; }
    bool isIdle() const { return std::holds_alternative<Idle>(m_phase); }

private:
    struct FirstDown
    {
        double at = 0;
    };
    struct FirstUp
    {
        double at = 0;
    };
    struct SecondDown
    {
        double at = 0;
    };
    struct Idle
    {
    };
    std::variant<FirstDown, FirstUp, SecondDown, Idle> m_phase = Idle {};
};

} // namespace lumavert
