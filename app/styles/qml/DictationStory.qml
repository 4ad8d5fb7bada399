import QtQuick
import Lumavert.Ui
import Lumavert.App

// The dictation intro: the words come as they are spoken, the fillers and the changed mind are
// struck out and closed up, and the clean sentence lands in a chat.
IntroSteps {
    id: story

    // Each {text, isCut}.
    property var segments: []
    property string cleanText
    property string headline
    property string detail
    property string talkKicker
    property bool rightToLeft: false
    readonly property int count: segments.length

    delays: []

    content: Component {
        Item {
            id: stage
            readonly property int step: parent.step
            // After the words: struck, closed up, landed, the end.
            readonly property int struckStep: story.count + 2
            implicitHeight: 190

            Column {
                width: parent.width * 0.44
                spacing: 12
                opacity: stage.step >= 1 && stage.step < stage.struckStep + 3 ? 1 : 0
                transform: Translate { y: stage.step >= 1 ? 0 : 10; Behavior on y { PageMotion {} } }
                Behavior on opacity { PageMotion {} }

                StageKicker { kicker: story.talkKicker }
                Item {
                    width: wave.implicitWidth * wave.scale
                    height: 44
                    VoiceWave {
                        id: wave
                        objectName: "dictationWave"
                        anchors.verticalCenter: parent.verticalCenter
                        live: stage.step >= 1 && stage.step < stage.struckStep
                        bars: 9
                        scale: 0.5
                        transformOrigin: Item.Left
                    }
                }
            }
            EndWords {
                objectName: "dictationEndWords"
                width: parent.width * 0.44
                headline: story.headline
                detail: story.detail
                shown: stage.step >= stage.struckStep + 3
            }
            Column {
                x: parent.width * 0.5
                width: parent.width * 0.5
                spacing: 10
                LayoutMirroring.enabled: story.rightToLeft
                LayoutMirroring.childrenInherit: true

                StoryPanel {
                    objectName: "spokenPanel"
                    width: parent.width
                    label: qsTr("You say")
                    opacity: stage.step >= 1 ? 1 : 0
                    Behavior on opacity { PageMotion {} }
                    SpokenLine {
                        width: parent.width
                        size: 14
                        rightToLeft: story.rightToLeft
                        segments: story.segments
                        shown: Math.max(0, Math.min(story.count, stage.step - 1))
                        struck: stage.step >= stage.struckStep
                        closed: stage.step >= stage.struckStep + 1
                    }
                }
                StageCard {
                    objectName: "landedCard"
                    width: parent.width
                    label: qsTr("Chat")
                    bubble: true
                    compact: true
                    rightToLeft: story.rightToLeft
                    text: story.cleanText
                    opacity: stage.step >= stage.struckStep + 2 ? 1 : 0
                    transform: Translate {
                        y: stage.step >= stage.struckStep + 2 ? 0 : 16
                        Behavior on y { PageMotion {} }
                    }
                    Behavior on opacity { PageMotion {} }
                }
            }
        }
    }
}
