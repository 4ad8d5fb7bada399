import QtQuick
import Lumavert.Ui

// The pulsing outline the meetings tour puts around what it explains. Its window is 8 points
// larger than the control on every side and lets every click through.
Item {
    id: ring

    property bool reduceMotion: Theme.reduceMotion
    property real glow: reduceMotion ? 1 : 0
    // Without a compositor the window is cut to its edge strips and nothing in them blends:
    // the outline fills the strips square, with no glow, so no clear pixel shows black.
    property bool composited: true
    readonly property real strip: 6

    objectName: "tourRing"

    SequentialAnimation on glow {
        running: !ring.reduceMotion
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1; to: 0; duration: 900; easing.type: Easing.InOutQuad }
    }

    Canvas {
        id: canvas
        anchors.fill: parent
        opacity: ring.composited ? 0.7 + 0.3 * ring.glow : 1
        readonly property var colors: Tokens.aiColors
        readonly property real blur: ring.composited ? 4 + 8 * ring.glow : 0
        readonly property bool composited: ring.composited
        onCompositedChanged: requestPaint()
        onColorsChanged: requestPaint()
        onBlurChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const inset = composited ? 1.5 : ring.strip / 2
            const w = width - 2 * inset
            const h = height - 2 * inset
            if (w <= 0 || h <= 0)
                return
            const gradient = ctx.createLinearGradient(inset, 0, inset + w, 0)
            const list = colors && colors.length > 0 ? colors : ["#ff9500"]
            for (let i = 0; i < list.length; ++i)
                gradient.addColorStop(list.length === 1 ? 0 : i / (list.length - 1), list[i])
            if (composited) {
                ctx.shadowColor = Qt.rgba(1, 0.58, 0, 0.55)
                ctx.shadowBlur = blur
            }
            ctx.lineWidth = composited ? 3 : ring.strip
            ctx.strokeStyle = gradient
            ctx.beginPath()
            if (composited)
                ctx.roundedRect(inset, inset, w, h, 16, 16)
            else
                ctx.rect(inset, inset, w, h)
            ctx.stroke()
        }
    }
}
