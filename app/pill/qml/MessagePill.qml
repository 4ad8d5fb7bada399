import QtQuick
import Lumavert.App
import Lumavert.Ui

// One of the two message pills (notice, error, celebration). Messages take turns between the
// two, so a new kind of message comes in while the last one goes; what each shows is held by the
// view model while it leaves.
GlassSurface {
    id: slot
    required property QtObject model
    required property QtObject viewModel
    // The held look (PillMessageLook) of this pill.
    required property QtObject message
    // The animation of the latest change of state.
    required property var stateCurve
    // Animated pieces show their last frame, for stills.
    required property bool snapshotMode
    readonly property bool reduceMotion: Theme.reduceMotion
    readonly property color ink: Tokens.floatingInk(1)

    // The pill showing the model's message; the other one is leaving or empty.
    readonly property bool current: message.current
    readonly property alias leaving: slotPresence.leaving
    readonly property real enterOpacity: slotPresence.fade
    readonly property real enterScale: slotPresence.grow
    readonly property real enterRise: slotPresence.rise

    // What this pill shows, kept while it goes.
    readonly property int kind: message.kind
    readonly property int tone: message.tone
    readonly property string symbol: message.symbol
    readonly property string before: message.before
    readonly property bool hasKeycap: message.hasKeycap
    readonly property string keycap: message.keycap
    readonly property string after: message.after
    readonly property string actionRaw: message.actionRaw
    readonly property string actionTitle: message.actionTitle
    function shake() { shaking.restart() }

    objectName: current ? "messagePill" : ""
    visible: slotPresence.present
    enabled: !leaving
    width: messageRow.implicitWidth + 32 - (actionButton.visible ? 6 : 0)
    height: Math.max(36, messageRow.implicitHeight + 12)
    x: -width / 2 + 4 * Math.sin(2 * Math.PI * shakes * shakeProgress)
    y: -height
    opacity: enterOpacity
    transform: [
        Scale { origin.x: slot.width / 2; origin.y: slot.height; xScale: slot.enterScale; yScale: slot.enterScale },
        Translate { y: slot.enterRise }
    ]
    glassStyle: tone === PillViewModel.Error ? "tinted" : "pill"
    tint: Tokens.danger
    radius: -1
    // Three swings of at most 4 px that end where they began; none under reduce motion.
    readonly property int shakes: slot.reduceMotion ? 0 : 3
    property real shakeProgress: 0
    // The error's tinted glass is dark in either appearance: its words and symbol take
    // the dark appearance's colours.
    readonly property color textInk: tone === PillViewModel.Error ? Tokens.named("ink", true) : slot.ink

    // Out of the active pill a message fades in where it stands; otherwise it enters.
    // Either way it leaves as a pill does.
    PillPresence {
        id: slotPresence
        shown: slot.current
        entrance: slot.model.morphFromActive ? "fade" : "pill"
        exit: "pill"
        curve: slot.stateCurve
        snapshotMode: slot.snapshotMode
    }
    NumberAnimation {
        id: shaking
        target: slot
        property: "shakeProgress"
        from: 0
        to: 1
        duration: 250
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.36, 0.07, 0.19, 0.97, 1, 1]
    }

    Row {
        id: messageRow
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Icon {
            objectName: slot.current ? "messageSymbol" : ""
            anchors.verticalCenter: parent.verticalCenter
            name: slot.symbol
            size: 14
            color: slot.tone === PillViewModel.Error ? Tokens.named("danger", true) : (slot.tone === PillViewModel.Warning ? Tokens.warning : slot.ink)
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: slot.current ? "messageText" : ""
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                text: slot.before
                textFormat: Text.PlainText
                font: Typography.body
                color: slot.textInk
            }
            Keycap {
                anchors.verticalCenter: parent.verticalCenter
                visible: slot.hasKeycap
                label: slot.keycap
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                text: slot.after
                textFormat: Text.PlainText
                font: Typography.body
                color: slot.textInk
            }
        }
        Rectangle {
            id: actionButton
            objectName: slot.current ? "actionButton" : ""
            anchors.verticalCenter: parent.verticalCenter
            visible: slot.actionRaw !== ""
            width: actionTitle.implicitWidth + 20
            height: Math.max(24, actionTitle.implicitHeight + 6)
            radius: height / 2
            color: Tokens.accentFill(Theme.pillStyle)
            Accessible.role: Accessible.Button
            Accessible.name: slot.actionTitle
            Accessible.onPressAction: if (slot.current) slot.viewModel.pressAction()
            Text {
                id: actionTitle
                anchors.centerIn: parent
                text: slot.actionTitle
                textFormat: Text.PlainText
                font: Typography.bodyStrong
                color: slot.textInk
            }
            MouseArea {
                anchors.fill: parent
                onClicked: slot.viewModel.pressAction()
            }
        }
    }
    HoverHandler {
        enabled: slot.current && slot.kind === PillModel.Celebration
        onHoveredChanged: slot.model.hovered = hovered
    }
}
