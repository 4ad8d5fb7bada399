import QtQuick
import Lumavert.Ui
import Lumavert.App

// The transcribe intro: a voice message is dropped in, its words are written out, and the gist
// comes first.
IntroSteps {
    id: story

    property string note
    property string summary
    property string headline
    property bool rightToLeft: false

    delays: [0.2, 1.0, 1.6, 3.6, 5.0]

    content: Component {
        Item {
            id: stage
            readonly property int step: parent.step
            implicitHeight: 190

            Column {
                spacing: 12
                opacity: stage.step >= 1 && stage.step < 5 ? 1 : 0
                Behavior on opacity { PageMotion {} }
                StageKicker { kicker: qsTr("A voice message") }
                Rectangle {
                    objectName: "voiceMessage"
                    width: 180
                    height: 40
                    radius: 20
                    color: IntroStage.cardFill
                    border.width: 1
                    border.color: IntroStage.cardEdge
                    // Dropped: it sinks a little into place.
                    transform: Translate { y: stage.step >= 2 ? 6 : 0; Behavior on y { PageMotion {} } }
                    Row {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 13
                            name: "waveform"
                            color: IntroStage.stageInk
                        }
                        Item {
                            anchors.verticalCenter: parent.verticalCenter
                            width: wave.implicitWidth * wave.scale
                            height: 24
                            VoiceWave {
                                id: wave
                                anchors.verticalCenter: parent.verticalCenter
                                live: stage.step === 1
                                bars: 11
                                scale: 0.3
                                transformOrigin: Item.Left
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "0:12"
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Medium)
                            color: IntroStage.stageMuted
                        }
                    }
                }
            }
            EndWords {
                objectName: "transcribeEndWords"
                width: parent.width * 0.42
                headline: story.headline
                shown: stage.step >= 5
            }
            Column {
                x: parent.width * 0.5
                width: parent.width * 0.5
                spacing: 10
                LayoutMirroring.enabled: story.rightToLeft
                LayoutMirroring.childrenInherit: true

                StoryPanel {
                    objectName: "gistPanel"
                    width: parent.width
                    label: qsTr("In short")
                    opacity: stage.step >= 4 ? 1 : 0
                    Behavior on opacity { PageMotion {} }
                    Text {
                        width: parent.width
                        text: story.summary
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: story.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        font: Typography.sized(14, Font.DemiBold)
                        color: IntroStage.stageInk
                    }
                }
                StoryPanel {
                    objectName: "transcriptPanel"
                    width: parent.width
                    label: qsTr("Transcript")
                    opacity: stage.step >= 2 ? 1 : 0
                    transform: Translate { y: stage.step >= 2 ? 0 : 16; Behavior on y { PageMotion {} } }
                    Behavior on opacity { PageMotion {} }
                    TypingText {
                        width: parent.width
                        fullText: story.note
                        duration: 1.8
                        running: stage.step >= 3
                        frozenStep: stage.step >= 4 || story.still ? 1 : -1
                        horizontalAlignment: story.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        color: IntroStage.stageMuted
                        font: Typography.sized(12.5, Font.Normal)
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
