import QtQuick
import Lumavert.Ui

// A light band that sweeps across what it covers while `active`; nothing under reduce motion.
// Put it over the content (anchors.fill); it never takes clicks.
Item {
    id: shimmer

    property bool active: false
    // Seconds per pass.
    property real period: 1.4
    readonly property bool running: active && !Theme.reduceMotion && visible && width > 0

    clip: true
    enabled: false
    Accessible.ignored: true

    Rectangle {
        id: band
        objectName: "shimmerBand"
        visible: shimmer.running
        width: Math.max(24, shimmer.width * 0.35)
        height: shimmer.height
        x: -width
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0) }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, Tokens.dark ? 0.28 : 0.5) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
        }
        NumberAnimation on x {
            running: shimmer.running
            loops: Animation.Infinite
            from: -band.width
            to: shimmer.width
            duration: shimmer.period * 1000
            easing.type: Easing.InOutSine
        }
    }
}
