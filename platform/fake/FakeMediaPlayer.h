#pragma once

#include "platform/MediaPlayer.h"

#include <QPointer>

#include <vector>

namespace lumavert {

// Plays nothing: keeps what it was asked, and moves only when a test ticks or ends it.
class FakeMediaPlayback final : public MediaPlayback
{
    Q_OBJECT
public:
    void seek(double seconds) override
    {
        at = seconds;
        seeks.push_back(seconds);
    }
    void play(float rate) override
    {
        playing = true;
        rates.push_back(rate);
    }
    void pause() override
    {
        playing = false;
        ++pauses;
    }
    void setRate(float rate) override { rates.push_back(rate); }
    double position() const override { return at; }

    void tick(double seconds)
    {
        at = seconds;
        emit ticked(seconds);
    }
    void finish()
    {
        playing = false;
        emit ended();
    }
    void fail()
    {
        playing = false;
        emit failed();
    }

    bool playing = false;
    double at = 0;
    int pauses = 0;
    std::vector<double> seeks;
    // Every rate it was started at or set to, in order.
    std::vector<float> rates;
};

class FakeMediaPlayer final : public MediaPlayer
{
public:
    std::unique_ptr<MediaPlayback> open(const QString& path) override
    {
        opened.push_back(path);
        return make();
    }
    std::unique_ptr<MediaPlayback> openPieces(std::vector<MediaPlayback::Piece> pieces) override
    {
        if (pieces.empty())
            return nullptr;
        timelines.push_back(std::move(pieces));
        return make();
    }

    // The playback opened last, while it lives.
    FakeMediaPlayback* last() const { return made.empty() ? nullptr : made.back().data(); }

    bool refuse = false;
    std::vector<QString> opened;
    std::vector<std::vector<MediaPlayback::Piece>> timelines;
    std::vector<QPointer<FakeMediaPlayback>> made;

private:
    std::unique_ptr<MediaPlayback> make()
    {
        if (refuse)
            return nullptr;
        auto playback = std::make_unique<FakeMediaPlayback>();
        made.emplace_back(playback.get());
        return playback;
    }
};

} // namespace lumavert
