#pragma once

#include "core/foundation/HotkeyKey.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace lumavert {

class GlobalShortcuts;
class KeyEvents;
class KeySynthesizer;
class Pasteboard;
class ScreenGrab;
class Workspace;

// The backends a Wayland session needs where the X11 ones see only X11 windows, chosen at start
// from the session's environment and what the desktop portal offers.
namespace WaylandBackends {

// What the environment says about the desktop session.
struct Session
{
    // XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP, WAYLAND_DISPLAY, DISPLAY, QT_QPA_PLATFORM.
    QString sessionType;
    QString currentDesktop;
    QString waylandDisplay;
    QString x11Display;
    QString qtPlatform;

    static Session ofProcess();
    bool isWayland() const;
};

// The versions of the portal's interfaces this system uses; none where it has no backend.
struct Portal
{
    std::optional<uint> globalShortcuts;
    std::optional<uint> screenshot;
    std::optional<uint> remoteDesktop;

    // Asks the session bus's portal; blocks until it answers or gives up.
    static Portal ofSessionBus();
};

// The Qt platform to start on: "xcb" in a Wayland session that also runs Xwayland, where only an
// X11 client can place its own windows and keep them above others; none when the user chose
// one (QT_QPA_PLATFORM, -platform) or there is no choice to make.
std::optional<QByteArray> qtPlatform(const Session& session, const QStringList& arguments);
// Puts qtPlatform's answer into the environment for the QApplication about to be made.
void chooseQtPlatform(int argc, char** argv);
// Takes it out again once the application exists, so the programs it starts choose their own.
void forgetQtPlatformChoice();

// A Wayland session of KDE Plasma, whose KWin tells a script of ours the active window.
bool isKWin(const Session& session);

enum class KeyTap {
    // XInput2 on the X server (under Xwayland it sees keys only while an X11 window has focus).
    x11,
    // The portal's global shortcuts.
    portalShortcuts,
    // The kernel's keyboard devices, only when the user agreed to their being read.
    keyboardDevices,
};
KeyTap keyTapFor(const Session& session, const Portal& portal, bool readKeyboardDevices);
// Whether the talk key misses the windows people type in, so a desktop shortcut to the
// hands-free toggle must stand in: in a Wayland session, X11's tap, or a device reader with no
// device it may read.
bool talkKeyNeedsShortcut(const Session& session, KeyTap tap, bool keyboardDevicesReadable);

enum class ScreenSource {
    x11,
    // A Wayland session without the portal's Screenshot: nothing may be read.
    none,
    portalScreenshot,
};
ScreenSource screenSourceFor(const Session& session, const Portal& portal);
// Whether the desktop's screenshot portal asks the user before it gives a first picture
// (GNOME's "Allow applications to take screenshots?"), so the question must come from the
// settings rather than in the middle of a request.
bool screenshotsAskFirst(const Session& session);

enum class KeySender {
    // XTest (under Xwayland it reaches only X11 windows).
    xtest,
    // The portal's remote desktop (KDE's and GNOME's have it).
    portalRemoteDesktop,
    // The compositor's virtual keyboard (wlroots desktops, whose portal has no remote desktop).
    virtualKeyboard,
};
KeySender keySenderFor(
    const Session& session, const Portal& portal, bool compositorHasVirtualKeyboard);

enum class Clipboard {
    x11,
    // The compositor's data control, on a Wayland connection of our own.
    dataControl,
    // A Wayland session without data control (GNOME): the X11 clipboard reaches this
    // application's own windows and X11 ones only, so nothing is pasted through it.
    ownOnly,
};
Clipboard clipboardFor(const Session& session, bool compositorHasDataControl);

// The backends for this process's session, the portal asked once.
std::shared_ptr<KeyEvents> keyEvents();
// The desktop's shortcuts through the portal where it hears the talk key too, else the X
// server's key grabs.
std::shared_ptr<GlobalShortcuts> globalShortcuts();
// Where keyEvents() hears the talk key, so the keys offered are the ones it can hear.
TalkKeySource talkKeySource();
std::shared_ptr<ScreenGrab> screenGrab();
std::shared_ptr<KeySynthesizer> keySynthesizer();
std::shared_ptr<Pasteboard> pasteboard();
// The X server's workspace; in a Wayland session wrapped in AT-SPI's, which also sees the
// native Wayland windows.
std::shared_ptr<Workspace> workspace();

} // namespace WaylandBackends
} // namespace lumavert
