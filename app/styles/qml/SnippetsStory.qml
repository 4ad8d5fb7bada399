import QtQuick
import Lumavert.Ui
import Lumavert.App

// The snippets intro: a few words are said, and the whole saved text is typed out.
IntroSteps {
    id: story

    property string trigger
    property string expansion
    property string headline
    property bool rightToLeft: false

    delays: [0.2, 0.9, 1.6, 4.6]

    content: Component {
        Item {
            id: stage
            readonly property int step: parent.step
            implicitHeight: 190

            StageKicker {
                kicker: qsTr("Say a few words")
                opacity: stage.step >= 1 && stage.step < 4 ? 1 : 0
                Behavior on opacity { PageMotion {} }
            }
            EndWords {
                objectName: "snippetsEndWords"
                y: 28
                width: parent.width * 0.42
                headline: story.headline
                shown: stage.step >= 4
            }
            Column {
                x: parent.width * 0.5
                width: parent.width * 0.5
                spacing: 10
                LayoutMirroring.enabled: story.rightToLeft
                LayoutMirroring.childrenInherit: true

                StoryPanel {
                    width: parent.width
                    label: qsTr("You say")
                    opacity: stage.step >= 1 ? 1 : 0
                    Behavior on opacity { PageMotion {} }
                    Text {
                        objectName: "trigger"
                        width: parent.width
                        text: "“" + story.trigger + "”"
                        textFormat: Text.PlainText
                        horizontalAlignment: story.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        font: Typography.sized(16, Font.Medium)
                        color: IntroStage.stageMuted
                    }
                }
                StoryPanel {
                    objectName: "expansionPanel"
                    width: parent.width
                    label: qsTr("Lumavert types")
                    opacity: stage.step >= 2 ? 1 : 0
                    transform: Translate { y: stage.step >= 2 ? 0 : 12; Behavior on y { PageMotion {} } }
                    Behavior on opacity { PageMotion {} }
                    TypingText {
                        width: parent.width
                        height: Math.max(40, implicitHeight)
                        fullText: story.expansion
                        duration: 1.4
                        running: stage.step >= 3
                        frozenStep: stage.step >= 4 || story.still ? 1 : -1
                        horizontalAlignment: story.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        color: IntroStage.stageInk
                        font: Typography.sized(14, Font.Medium)
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
