import QtQuick
import Lumavert.Ui
import Lumavert.App

// A dark key cap of a story; a pressed one sits 2 pixels lower.
Rectangle {
    property string label
    property bool pressed: false

    width: 42
    height: 42
    radius: 9
    color: IntroStage.cardFill
    border.width: 1
    border.color: IntroStage.cardEdge
    transform: Translate { y: pressed ? 2 : 0 }
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Text {
        anchors.centerIn: parent
        text: parent.label
        textFormat: Text.PlainText
        font: Typography.sized(18, Font.DemiBold)
        color: IntroStage.stageInk
    }
}
