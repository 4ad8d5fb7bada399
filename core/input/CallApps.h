#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// The call applications and browsers that the audio rules must tell apart from music players.
// Rows carry the macOS identifiers and, beside them, the Linux ids of the same programs
// (desktop-file ids, Flatpak ids and executable names). A row with a dot (a reverse-DNS id)
// matches every id it begins; one without (an executable name) only itself. Case counts; the
// first matching row wins.
namespace CallApps {

struct NativeApp
{
    const char* prefix;
    const char* name;
};

struct Browser
{
    const char* prefix;
    // The browser application the matching process belongs to.
    const char* app;
    const char* name;
};

struct Match
{
    enum class Kind { native, browser };
    Kind kind = Kind::native;
    QString name;
    // For a native application the identifier looked up; for a browser its application's.
    QString bundleID;
    bool operator==(const Match&) const = default;
};

extern const std::array<NativeApp, 33> nativeApps;
extern const std::array<Browser, 30> browsers;

// Whether `bundleID` is the program of one row's `prefix`.
bool matches(const QString& bundleID, const char* row);
std::optional<Match> match(const QString& bundleID);

// The meeting service a browser window's title names ("Google Meet", "Zoom" …), or none.
std::optional<QString> meetingName(const QString& title);

} // namespace CallApps
} // namespace lumavert
