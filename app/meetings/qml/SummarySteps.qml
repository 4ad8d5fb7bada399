import QtQuick
import Lumavert.Ui

// The progress of a meeting's notes while they are written: a card with the current stage's
// sentence, turning with `tick`, and "step N of 3"; under it two blocks of shimmering bars
// where the text will come.
Column {
    id: steps

    property string sentence
    property string stageText
    property int tick: 0

    objectName: "summarySteps"
    spacing: 18

    Rectangle {
        objectName: "stepCard"
        width: parent.width
        height: 52
        radius: 12
        color: Tokens.surface

        Icon {
            id: sparkle
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "sparkle"
            size: 14
            color: Tokens.aiColors.length > 0 ? Tokens.aiColors[0] : Tokens.primary
            SequentialAnimation on opacity {
                running: !Theme.reduceMotion
                loops: Animation.Infinite
                NumberAnimation { to: 0.45; duration: 700; easing.type: Easing.InOutSine }
                NumberAnimation { to: 1; duration: 700; easing.type: Easing.InOutSine }
            }
        }
        Text {
            id: line
            objectName: "stepSentence"
            anchors.left: sparkle.right
            anchors.leftMargin: 10
            anchors.right: counter.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: steps.sentence
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Typography.sized(14, Font.Medium)
            color: Tokens.ink
        }
        // The sentence cross-fades when it turns.
        SequentialAnimation {
            id: fade
            NumberAnimation { target: line; property: "opacity"; to: 0.2; duration: 200; easing.type: Easing.InOutQuad }
            NumberAnimation { target: line; property: "opacity"; to: 1; duration: 200; easing.type: Easing.InOutQuad }
        }
        Connections {
            target: steps
            function onTickChanged() { if (!Theme.reduceMotion) fade.restart() }
        }
        Text {
            id: counter
            objectName: "stepCounter"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: steps.stageText
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink3
        }
    }
    Repeater {
        model: 2
        Item {
            id: block
            objectName: "skeletonBlock"
            // One band crosses the whole block, drawn only inside its bars.
            property real phase: 0
            readonly property bool sweeping: !Theme.reduceMotion && steps.visible && width > 0
            readonly property real band: width * 0.3
            width: steps.width
            height: bars.height
            NumberAnimation on phase {
                running: block.sweeping
                loops: Animation.Infinite
                from: 0
                to: 1
                duration: 1100
            }
            Column {
                id: bars
                width: parent.width
                spacing: 10
                Repeater {
                    model: [0.45, 1.0, 0.8, 0.9]
                    Rectangle {
                        id: bar
                        required property real modelData
                        width: bars.width * modelData
                        height: 12
                        radius: 6
                        color: Tokens.surface
                        clip: true
                        Rectangle {
                            objectName: "shimmerBand"
                            visible: block.sweeping
                            x: block.phase * (block.width + block.band) - block.band
                            width: block.band
                            height: parent.height
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0) }
                                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, Tokens.dark ? 0.12 : 0.55) }
                                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
                            }
                        }
                    }
                }
            }
        }
    }
}
