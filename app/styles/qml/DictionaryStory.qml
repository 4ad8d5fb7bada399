import QtQuick
import Lumavert.Ui
import Lumavert.App

// The dictionary intro: a name heard wrong is struck out, the right spelling takes its place and
// goes into the dictionary.
IntroSteps {
    id: story

    property string misheard
    property string corrected
    property string headline
    property string detail
    property bool rightToLeft: false

    delays: [0.2, 1.0, 1.7, 2.6, 4.4]

    content: Component {
        Item {
            id: stage
            readonly property int step: parent.step
            implicitHeight: 190

            StageKicker {
                kicker: qsTr("A name, heard wrong")
                opacity: stage.step >= 1 && stage.step < 5 ? 1 : 0
                Behavior on opacity { PageMotion {} }
            }
            EndWords {
                objectName: "dictionaryEndWords"
                y: 28
                width: parent.width * 0.42
                headline: story.headline
                detail: story.detail
                shown: stage.step >= 5
            }
            Column {
                x: parent.width * 0.5
                width: parent.width * 0.5
                spacing: 10
                LayoutMirroring.enabled: story.rightToLeft
                LayoutMirroring.childrenInherit: true

                StoryPanel {
                    width: parent.width
                    label: qsTr("Written")
                    opacity: stage.step >= 1 ? 1 : 0
                    Behavior on opacity { PageMotion {} }
                    Flow {
                        width: parent.width
                        spacing: 10
                        layoutDirection: story.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
                        Text {
                            objectName: "misheard"
                            text: story.misheard
                            textFormat: Text.PlainText
                            font.family: Typography.sized(18, Font.Medium).family
                            font.pixelSize: 18
                            font.weight: Font.Medium
                            font.strikeout: stage.step >= 2
                            color: stage.step >= 2 ? Tokens.aiColor(0.33, 0.85) : IntroStage.stageInk
                        }
                        Text {
                            objectName: "corrected"
                            opacity: stage.step >= 3 ? 1 : 0
                            visible: stage.step >= 2
                            text: story.corrected
                            textFormat: Text.PlainText
                            font: Typography.sized(18, Font.DemiBold)
                            color: IntroStage.stageInk
                            Behavior on opacity { PageMotion {} }
                        }
                    }
                }
                StoryPanel {
                    objectName: "dictionaryEntry"
                    width: parent.width
                    label: qsTr("Dictionary")
                    opacity: stage.step >= 4 ? 1 : 0
                    transform: Translate { y: stage.step >= 4 ? 0 : 12; Behavior on y { PageMotion {} } }
                    Behavior on opacity { PageMotion {} }
                    Text {
                        width: parent.width
                        text: "✨ " + story.corrected
                        textFormat: Text.PlainText
                        horizontalAlignment: story.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        font: Typography.sized(14, Font.Medium)
                        color: IntroStage.stageInk
                    }
                }
            }
        }
    }
}
