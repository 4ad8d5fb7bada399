#pragma once

#include <QByteArray>

#include <chrono>
#include <map>
#include <optional>

// Xlib's names stay out of the benches that use this.
struct _XDisplay;

namespace lumavert::bench {

// When a window named `title` first draws after a moment: XDamage on every such window, and on
// each top-level window made meanwhile (a window made anew on the way is found as it is made,
// before it can draw). What a person sees first, whatever the program does to get there.
class FirstPixels
{
public:
    explicit FirstPixels(QByteArray title);
    ~FirstPixels();
    FirstPixels(const FirstPixels&) = delete;
    FirstPixels& operator=(const FirstPixels&) = delete;

    bool isOpen() const { return m_display != nullptr && m_damageEvent >= 0; }
    // Forgets what was drawn so far: from now on, a draw counts.
    void arm();
    // Whether a window of the title drew since arm(), without waiting.
    bool drewSinceArm();
    // Milliseconds from `since` to the first draw after arm(); none within `timeoutMs`.
    std::optional<double> waitForDraw(std::chrono::steady_clock::time_point since, int timeoutMs);

private:
    void track(unsigned long window);
    void trackTree(unsigned long window);
    bool named(unsigned long window);
    // Reads what arrived; true when a window of the title drew.
    bool readEvents();

    QByteArray m_title;
    _XDisplay* m_display = nullptr;
    int m_damageEvent = -1;
    // Each window watched, with its damage object.
    std::map<unsigned long, unsigned long> m_tracked;
    bool m_drew = false;
};

// The running window manager's own name for itself (_NET_WM_NAME); "none" when none runs, for a
// bench's first line.
QByteArray windowManager();

} // namespace lumavert::bench
