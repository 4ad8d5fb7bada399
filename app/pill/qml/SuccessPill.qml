import QtQuick
import Lumavert.App
import Lumavert.Ui

// The success pill: a checkmark and the count of words inserted, kept while it goes.
GlassSurface {
    id: successPill
    required property QtObject model
    required property QtObject viewModel
    // The held look (PillLook) of the pill's pieces.
    required property QtObject look
    // The animation of the latest change of state.
    required property var stateCurve
    // Animated pieces show their last frame, for stills.
    required property bool snapshotMode
    readonly property bool reduceMotion: Theme.reduceMotion
    readonly property color ink: Tokens.floatingInk(1)
    objectName: "successPill"
    readonly property alias leaving: successPresence.leaving
    readonly property real enterOpacity: successPresence.fade
    readonly property real enterScale: successPresence.grow
    readonly property real enterRise: successPresence.rise
    readonly property bool counted: successPill.look.successCount !== ""
    visible: successPresence.present
    enabled: !leaving
    width: Math.max(36, successRow.implicitWidth + (counted ? 28 : 0))
    height: 36
    x: -width / 2
    y: -height
    opacity: enterOpacity
    scale: enterScale
    glassStyle: "pill"
    radius: -1
    // In and out by fading and growing from 0.7 about its centre.
    PillPresence {
        id: successPresence
        shown: successPill.model.kind === PillModel.Success
        entrance: "pop"
        exit: "pop"
        curve: successPill.stateCurve
        snapshotMode: successPill.snapshotMode
    }
    Row {
        id: successRow
        anchors.centerIn: parent
        spacing: 7
        // Drawn afresh each time the pill comes in.
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            active: successPill.visible
            sourceComponent: DrawnCheckmark {
                objectName: "successCheck"
                width: 13
                height: 13
                snapshotMode: successPill.snapshotMode
            }
        }
        Text {
            objectName: "wordCount"
            anchors.verticalCenter: parent.verticalCenter
            visible: successPill.counted
            text: successPill.look.successCount
            textFormat: Text.PlainText
            font: Typography.smallNumber
            color: successPill.ink
        }
    }
}
