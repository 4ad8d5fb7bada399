import QtQuick
import Lumavert.Ui
import Lumavert.App

// The writing-tools intro: a wordy sentence is selected, a tool is picked, and the better
// sentence takes its place.
IntroSteps {
    id: story

    property string before
    property string after
    property string headline
    property string detail
    property bool rightToLeft: false

    delays: [0.2, 1.0, 1.8, 2.4, 4.8]

    content: Component {
        Item {
            id: stage
            readonly property int step: parent.step
            implicitHeight: 190

            StageKicker {
                kicker: qsTr("Select, then pick a tool")
                opacity: stage.step >= 1 && stage.step < 5 ? 1 : 0
                Behavior on opacity { PageMotion {} }
            }
            Row {
                objectName: "tools"
                y: 30
                spacing: 6
                opacity: stage.step >= 2 && stage.step < 5 ? 1 : 0
                Behavior on opacity { PageMotion {} }
                Repeater {
                    model: [qsTr("Shorter"), qsTr("Fix grammar"), qsTr("Friendlier")]
                    Rectangle {
                        readonly property bool picked: index === 0 && stage.step >= 3
                        width: toolName.implicitWidth + 20
                        height: 28
                        radius: 14
                        color: picked ? Tokens.aiColor(0.3, 0.9) : IntroStage.cardFill
                        border.width: 1
                        border.color: IntroStage.cardEdge
                        Behavior on color { ColorAnimation { duration: Motion.springQuick.duration } }
                        Text {
                            id: toolName
                            anchors.centerIn: parent
                            text: modelData
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Medium)
                            color: parent.picked ? "#17161c" : IntroStage.stageInk
                        }
                    }
                }
            }
            EndWords {
                objectName: "writingToolsEndWords"
                y: 28
                width: parent.width * 0.42
                headline: story.headline
                detail: story.detail
                shown: stage.step >= 5
            }
            StoryPanel {
                objectName: "documentPanel"
                x: parent.width * 0.5
                width: parent.width * 0.5
                label: qsTr("Your text")
                opacity: stage.step >= 1 ? 1 : 0
                Behavior on opacity { PageMotion {} }
                LayoutMirroring.enabled: story.rightToLeft
                LayoutMirroring.childrenInherit: true

                Item {
                    width: parent.width
                    height: Math.max(beforeText.implicitHeight, afterText.implicitHeight)
                    Rectangle {
                        anchors.fill: beforeText
                        anchors.margins: -3
                        radius: 4
                        color: Tokens.alpha(Tokens.aiColor(0.5, 1), 0.28)
                        opacity: stage.step >= 2 && stage.step < 4 ? 1 : 0
                        Behavior on opacity { PageMotion {} }
                    }
                    Text {
                        id: beforeText
                        objectName: "before"
                        width: parent.width
                        text: story.before
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: story.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        font: Typography.sized(13, Font.Normal)
                        color: IntroStage.stageMuted
                        opacity: stage.step < 4 ? 1 : 0
                        Behavior on opacity { PageMotion {} }
                    }
                    Text {
                        id: afterText
                        objectName: "after"
                        width: parent.width
                        text: story.after
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: story.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        font: Typography.sized(14, Font.Medium)
                        color: IntroStage.stageInk
                        opacity: stage.step >= 4 ? 1 : 0
                        Behavior on opacity { PageMotion {} }
                    }
                }
            }
        }
    }
}
