import QtQuick
import Lumavert.Ui
import Lumavert.App

// The meetings intro: a call is heard, and its notes come out: what was decided, then who does
// what.
IntroSteps {
    id: story

    property string summary
    property var actions: []
    property string headline
    property string detail
    property bool rightToLeft: false

    delays: [0.2, 1.2, 2.2, 2.8, 5.0]

    content: Component {
        Item {
            id: stage
            readonly property int step: parent.step
            implicitHeight: 190

            Column {
                spacing: 12
                opacity: stage.step >= 1 && stage.step < 5 ? 1 : 0
                Behavior on opacity { PageMotion {} }
                StageKicker { kicker: qsTr("On a call") }
                Item {
                    width: wave.implicitWidth * wave.scale
                    height: 44
                    VoiceWave {
                        id: wave
                        objectName: "callWave"
                        anchors.verticalCenter: parent.verticalCenter
                        live: stage.step >= 1 && stage.step < 4
                        bars: 12
                        scale: 0.5
                        transformOrigin: Item.Left
                    }
                }
            }
            EndWords {
                objectName: "meetingsEndWords"
                width: parent.width * 0.42
                headline: story.headline
                detail: story.detail
                shown: stage.step >= 5
            }
            StoryPanel {
                objectName: "notesPanel"
                x: parent.width * 0.5
                width: parent.width * 0.5
                label: qsTr("Notes")
                opacity: stage.step >= 2 ? 1 : 0
                transform: Translate { y: stage.step >= 2 ? 0 : 16; Behavior on y { PageMotion {} } }
                Behavior on opacity { PageMotion {} }
                LayoutMirroring.enabled: story.rightToLeft
                LayoutMirroring.childrenInherit: true

                Column {
                    width: parent.width
                    spacing: 6
                    Text {
                        width: parent.width
                        text: story.summary
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: story.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        font: Typography.sized(14, Font.Medium)
                        color: IntroStage.stageInk
                    }
                    Repeater {
                        model: story.actions
                        Row {
                            spacing: 6
                            opacity: stage.step >= 3 ? 1 : 0
                            Behavior on opacity { PageMotion {} }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 10
                                height: 10
                                radius: 3
                                color: "transparent"
                                border.width: 1
                                border.color: IntroStage.stageMuted
                            }
                            Text {
                                text: modelData
                                textFormat: Text.PlainText
                                font: Typography.sized(13, Font.Normal)
                                color: IntroStage.stageMuted
                            }
                        }
                    }
                }
            }
        }
    }
}
