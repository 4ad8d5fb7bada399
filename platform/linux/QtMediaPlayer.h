#pragma once

#include "platform/MediaPlayer.h"

namespace lumavert {

// Qt Multimedia's player over its FFmpeg backend (chosen unless QT_MEDIA_BACKEND is set: the
// GStreamer one cannot open M4A without extra plugins). A timeline is played piece after piece
// on one player, a piece without a playable file as timed silence. Main thread.
class QtMediaPlayer final : public MediaPlayer
{
public:
    QtMediaPlayer();

    std::unique_ptr<MediaPlayback> open(const QString& path) override;
    std::unique_ptr<MediaPlayback> openPieces(std::vector<MediaPlayback::Piece> pieces) override;
};

} // namespace lumavert
