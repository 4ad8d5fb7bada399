import QtQuick
import Lumavert.Ui

// The halo, tint and turning ring of a floating surface. Put it over the surface it decorates
// (anchors.fill on the surface): it reaches beyond it by itself, and never takes clicks.
Item {
    id: glow

    property real radius: -1
    property bool active: true
    property real speed: 60
    property bool dimmed: false
    property bool snapshotMode: false
    property string pillStyle: Theme.pillStyle
    // "pill", or "panel" for the floating panels' rim.
    property string form: "pill"
    property bool dark: Tokens.dark
    property alias frameTime: canvas.frameTime
    // The panel form's busy look, fading in and out over 0.5 s, also under reduce motion.
    property bool fastLayer: false
    property real fastLook: fastLayer ? 1 : 0
    property alias living: canvas.living
    Behavior on fastLook { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }

    PillGlowCanvas {
        id: canvas
        objectName: "pillGlowCanvas"
        anchors.fill: parent
        anchors.margins: -margin
        radius: glow.radius
        // Stays drawn while it fades out.
        active: glow.active || opacity > 0
        speed: glow.speed
        dimmed: glow.dimmed
        snapshotMode: glow.snapshotMode
        pillStyle: glow.pillStyle
        form: glow.form
        dark: glow.dark
        reduceMotion: Theme.reduceMotion
        tintColor: Tokens.primary
        fastOpacity: glow.fastLook
        opacity: glow.active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
}
