#pragma once

#include "platform/ScreenGrab.h"

#include <QColor>

#include <vector>

namespace lumavert {

// A screen that answers every grab with a plain picture of the asked size (or nothing), and
// remembers what was asked.
class FakeScreenGrab final : public ScreenGrab
{
public:
    struct Call
    {
        QRect box;
        double scale = 1;
        bool operator==(const Call&) const = default;
    };

    bool allowed = true;
    bool fails = false;
    // What the desktop answers when asked: `allowed` becomes it.
    bool grantsWhenAsked = true;
    int asked = 0;
    QColor fill = Qt::white;

    const std::vector<Call>& calls() const { return m_calls; }

    bool permitted() const override { return allowed; }
    void askPermission(std::function<void(bool)> done) override
    {
        ++asked;
        allowed = grantsWhenAsked;
        if (done)
            done(allowed);
    }
    std::optional<QImage> grab(const QRect& box, double scale) override
    {
        m_calls.push_back({ box, scale });
        if (fails || box.isEmpty())
            return std::nullopt;
        QImage image(int(box.width() * scale), int(box.height() * scale), QImage::Format_RGB32);
        image.fill(fill);
        return image;
    }

private:
    std::vector<Call> m_calls;
};

} // namespace lumavert
