import QtQuick
import Lumavert.Ui
import Lumavert.App

// The style intro: one request, written three ways: formal in an email, relaxed in a chat, and
// in another language.
IntroSteps {
    id: story

    // formal, casual, other, otherLanguage
    property var examples: ({})
    property string headline
    property string detail
    property bool rightToLeft: false

    delays: [0.2, 0.9, 1.8, 2.7, 4.8]

    content: Component {
        Item {
            id: stage
            readonly property int step: parent.step
            implicitHeight: 190

            StageKicker {
                kicker: qsTr("One thing to say")
                opacity: stage.step >= 1 && stage.step < 5 ? 1 : 0
                Behavior on opacity { PageMotion {} }
            }
            EndWords {
                objectName: "styleEndWords"
                y: 28
                width: parent.width * 0.4
                headline: story.headline
                detail: story.detail
                shown: stage.step >= 5
            }
            Column {
                x: parent.width * 0.44
                width: parent.width * 0.56
                spacing: 8
                LayoutMirroring.enabled: story.rightToLeft
                LayoutMirroring.childrenInherit: true

                Repeater {
                    model: [
                        { name: "formal", label: qsTr("Email"), text: story.examples.formal || "", bubble: false, at: 2 },
                        { name: "casual", label: qsTr("Chat"), text: story.examples.casual || "", bubble: true, at: 3 },
                        { name: "other", label: story.examples.otherLanguage || "", text: story.examples.other || "", bubble: false, at: 4 }
                    ]
                    StageCard {
                        objectName: "styleCard_" + modelData.name
                        width: parent.width
                        compact: true
                        label: modelData.label
                        text: modelData.text
                        bubble: modelData.bubble
                        rightToLeft: story.rightToLeft
                        opacity: stage.step >= modelData.at ? 1 : 0
                        transform: Translate {
                            y: stage.step >= modelData.at ? 0 : 12
                            Behavior on y { PageMotion {} }
                        }
                        Behavior on opacity { PageMotion {} }
                    }
                }
            }
        }
    }
}
