import QtQuick
import Lumavert.Ui
import Lumavert.Shell
import Lumavert.Shell.Items

// The story of the kinds without one of their own: the headline comes up, then a panel types
// the example, then the detail line.
IntroSteps {
    id: story

    property string kicker
    property string headline
    property string detail
    property string example
    property var segments: []

    delays: [0.2, 0.9, 1.6, 4.4]

    content: Component {
        Item {
            id: stage
            readonly property int step: parent.step
            implicitHeight: 230

            Column {
                width: parent.width * 0.46
                spacing: 12
                opacity: stage.step >= 1 ? 1 : 0
                y: stage.step >= 1 ? 0 : 10
                Behavior on opacity { PageMotion {} }
                Behavior on y { PageMotion {} }

                StageKicker { kicker: story.kicker }
                StageHeadline { width: parent.width; size: 26; text: story.headline }
                Text {
                    width: parent.width
                    text: story.detail
                    textFormat: Text.PlainText
                    font: Typography.sized(15, Font.Normal)
                    color: IntroStage.stageMuted
                    opacity: stage.step >= 4 ? 1 : 0
                    Behavior on opacity { PageMotion {} }
                }
            }
            StoryPanel {
                x: parent.width * 0.5
                width: parent.width * 0.5
                label: qsTr("You say")
                opacity: stage.step >= 2 ? 1 : 0
                y: stage.step >= 2 ? 0 : 16
                Behavior on opacity { PageMotion {} }
                Behavior on y { PageMotion {} }

                Column {
                    width: parent.width
                    spacing: 8
                    SpokenLine {
                        width: parent.width
                        visible: story.segments.length > 0
                        size: 14
                        segments: story.segments
                        shown: stage.step >= 2 ? story.segments.length : 0
                        struck: stage.step >= 3
                        closed: stage.step >= 4
                    }
                    TypingText {
                        width: parent.width
                        fullText: story.example
                        duration: 1.6
                        running: stage.step >= 3
                        frozenStep: stage.step >= 4 || story.still ? 1 : -1
                        color: IntroStage.stageInk
                        font: Typography.sized(14, Font.Medium)
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
