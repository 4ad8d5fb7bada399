import QtQuick
import Lumavert.Ui

// The pulsing outline the meetings tour puts around what it explains. Its window is 8 points
// larger than the control on every side and lets every click through.
Item {
    id: ring

    property bool reduceMotion: Theme.reduceMotion
    property real glow: reduceMotion ? 1 : 0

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
        opacity: 0.7 + 0.3 * ring.glow
        readonly property var colors: Tokens.aiColors
        readonly property real blur: 4 + 8 * ring.glow
        onColorsChanged: requestPaint()
        onBlurChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const inset = 1.5
            const w = width - 2 * inset
            const h = height - 2 * inset
            if (w <= 0 || h <= 0)
                return
            const gradient = ctx.createLinearGradient(inset, 0, inset + w, 0)
            const list = colors && colors.length > 0 ? colors : ["#ff9500"]
            for (let i = 0; i < list.length; ++i)
                gradient.addColorStop(list.length === 1 ? 0 : i / (list.length - 1), list[i])
            ctx.shadowColor = Qt.rgba(1, 0.58, 0, 0.55)
            ctx.shadowBlur = blur
            ctx.lineWidth = 3
            ctx.strokeStyle = gradient
            ctx.beginPath()
            ctx.roundedRect(inset, inset, w, h, 16, 16)
            ctx.stroke()
        }
    }
}
