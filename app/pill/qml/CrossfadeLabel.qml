import QtQuick
import Lumavert.Ui

// A one-line label whose new words cross-fade over the old ones. A label that is not on screen
// takes its words at once. It is as wide as its current words.
Item {
    id: label

    property string text: ""
    property color color: "black"
    property var curve: Motion.easeInOutShort
    property bool snapshotMode: false
    // What the label shows now, and what is fading out under it.
    readonly property string shownText: incoming.text
    readonly property string fadingText: outgoing.visible ? outgoing.text : ""

    implicitWidth: incoming.implicitWidth
    implicitHeight: incoming.implicitHeight
    width: implicitWidth
    height: implicitHeight

    onTextChanged: {
        if (!visible || opacity === 0 || snapshotMode || incoming.text === "") {
            crossfade.stop()
            incoming.text = text
            incoming.opacity = 1
            outgoing.opacity = 0
            return
        }
        outgoing.text = incoming.text
        outgoing.opacity = incoming.opacity
        incoming.text = text
        incoming.opacity = 0
        const reduce = Theme.reduceMotion
        for (const animation of [fadeIn, fadeOut]) {
            animation.duration = reduce ? 150 : curve.duration
            animation.easing.type = reduce ? Easing.InOutQuad : curve.type
            animation.easing.bezierCurve = reduce ? [] : curve.curve
        }
        crossfade.restart()
    }
    Component.onCompleted: incoming.text = text

    Text {
        id: outgoing
        objectName: "statusLabelFading"
        anchors.verticalCenter: parent.verticalCenter
        visible: opacity > 0
        opacity: 0
        textFormat: Text.PlainText
        font: Typography.body
        color: label.color
    }
    Text {
        id: incoming
        objectName: "statusLabelText"
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        font: Typography.body
        color: label.color
    }
    ParallelAnimation {
        id: crossfade
        NumberAnimation { id: fadeIn; target: incoming; property: "opacity"; to: 1 }
        NumberAnimation { id: fadeOut; target: outgoing; property: "opacity"; to: 0 }
    }
}
