import QtQuick
import Lumavert.Ui
import Lumavert.App

// The drafts intro: the quick-draft keys are pressed, the panel comes up and the draft is
// dictated into it, then the closing words.
IntroSteps {
    id: story

    property string draftText
    property bool rightToLeft: false

    delays: [0.2, 0.9, 1.4, 4.6]

    content: Component {
        Item {
            id: stage
            readonly property int step: parent.step
            implicitHeight: 230

            Column {
                id: keys
                spacing: 12
                opacity: stage.step >= 1 && stage.step < 4 ? 1 : 0
                y: stage.step >= 1 ? 0 : 10
                Behavior on opacity { PageMotion {} }
                Behavior on y { PageMotion {} }

                StageKicker { kicker: qsTr("From any app") }
                Row {
                    spacing: 6
                    Repeater {
                        model: ["Ctrl", "Alt", "N"]
                        StoryKey { label: modelData; pressed: stage.step === 1 }
                    }
                }
            }
            StageHeadline {
                objectName: "draftsEndWords"
                size: 26
                width: parent.width * 0.45
                text: qsTr("A quick draft\nfrom anywhere.")
                opacity: stage.step >= 4 ? 1 : 0
                y: stage.step >= 4 ? 0 : 10
                Behavior on opacity { PageMotion {} }
                Behavior on y { PageMotion {} }
            }
            StoryPanel {
                objectName: "quickDraftPanel"
                x: parent.width * 0.5
                width: parent.width * 0.5
                label: qsTr("Quick draft")
                opacity: stage.step >= 2 ? 1 : 0
                y: stage.step >= 2 ? 0 : 16
                Behavior on opacity { PageMotion {} }
                Behavior on y { PageMotion {} }
                LayoutMirroring.enabled: story.rightToLeft
                LayoutMirroring.childrenInherit: true

                Column {
                    width: parent.width
                    spacing: 6
                    TypingText {
                        objectName: "draftTyping"
                        width: parent.width
                        height: Math.max(52, implicitHeight)
                        fullText: story.draftText
                        duration: 1.6
                        running: stage.step >= 3
                        frozenStep: stage.step >= 4 || story.still ? 1 : -1
                        horizontalAlignment: story.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        color: IntroStage.stageInk
                        font: Typography.sized(13, Font.Normal)
                        wrapMode: Text.Wrap
                    }
                    VoiceWave {
                        live: stage.step === 3
                        bars: 10
                        height: 24
                        scale: 0.45
                        transformOrigin: Item.Left
                    }
                }
            }
        }
    }
}
