#pragma once

#include "app/microphone/MiniMotion.h"
#include "app/ui/WaveformItem.h"

#include <QtQml/qqmlregistration.h>

namespace lumavert {

// A small strip of level bars that light up in the AI gradient as a recording's transcription
// comes along. Hidden from accessibility.
class MiniWaveform : public ProgressWaveformItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit MiniWaveform(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    const MiniMotion& motion() const { return m_motion; }

private:
    MiniMotion m_motion;
};

} // namespace lumavert
