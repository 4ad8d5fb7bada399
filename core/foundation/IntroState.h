#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

class UserDefaults;

// Per page, whether its intro story was played or hidden.
struct IntroState
{
    enum class Mode {
        play, // not played yet: the story in full
        line, // played: reduced to one line that can play it again
        hidden, // the user hid it
    };

    std::optional<QString> suiteName;

    Mode mode(const QString& page) const;
    void recordPlayed(const QString& page) const;
    // Hiding also counts as played.
    void hide(const QString& page) const;
    void unhide(const QString& page) const;

private:
    std::shared_ptr<UserDefaults> defaults() const;
};

} // namespace lumavert
