import QtQuick
import Lumavert.Ui

// A floating surface behind its content: one of the looks "tinted" (with `tint`), "pill",
// "regular", "floating" (the floating panels, with their rim), "off" and "pillPlain", in a
// rounded rectangle (`radius` below 0 makes a capsule). `edge` lays the floating rim over
// any look; `active` shows its fast layer, `living` its stronger form.
Item {
    id: glass

    property string glassStyle: "pill"
    property color tint: "transparent"
    property real radius: -1
    property string pillStyle: Theme.pillStyle
    property bool dark: Tokens.dark
    property bool edge: glassStyle === "floating"
    property bool active: false
    // The panel works (an answer, a tool, a transcript comes): its rim turns. A panel left
    // alone draws no frames, so its rim stands still.
    property bool busy: active
    property bool living: false
    property real edgeOpacity: 1
    default property alias content: holder.data

    implicitWidth: holder.children.length ? holder.children[0].implicitWidth : 0
    implicitHeight: holder.children.length ? holder.children[0].implicitHeight : 0

    GlassLayer {
        id: surfaceLayer
        objectName: "glassSurface"
        anchors.fill: parent
        anchors.margins: -margin
        rim: false
        glassStyle: glass.glassStyle
        tint: glass.tint
        radius: glass.radius
        pillStyle: glass.pillStyle
        dark: glass.dark
        materialColor: Tokens.surface
        hairlineColor: Tokens.hairline
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    Loader {
        anchors.fill: parent
        opacity: glass.edgeOpacity
        active: glass.edge
        sourceComponent: PillGlow {
            objectName: "floatingRim"
            form: "panel"
            dark: glass.dark
            radius: glass.radius
            fastLayer: glass.active
            living: glass.living
            speed: glass.busy ? (glass.living ? 360 / 5 : 360 / 14) : 0
        }
    }
    GlassLayer {
        objectName: "glassRim"
        anchors.fill: parent
        rim: true
        visible: glass.glassStyle === "pill" || glass.glassStyle === "pillPlain"
        glassStyle: glass.glassStyle
        radius: glass.radius
        pillStyle: glass.pillStyle
        dark: glass.dark
    }
}
